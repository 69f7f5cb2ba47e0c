// Runs the browser build of nav_walk (built by nav_check.sh) in node on the site's navigation files:
// node nav_run.mjs OUT_DIR row,column...
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [out, ...tiles] = process.argv.slice(2);
const nav = path.resolve(out, 'nav');
const { loadNavigation } = await import(pathToFileURL(path.join(nav, 'loader.js')).href);
// node cannot fetch a file: hand the module its wasm part directly.
await loadNavigation({ wasmBinary: readFileSync(path.join(nav, 'recast-navigation.wasm.wasm')) });
const createNavWalk = createRequire(import.meta.url)(path.resolve(out, 'nav_walk_web.js'));
let code = 0;
await createNavWalk({
  arguments: tiles,
  wasmBinary: readFileSync(path.resolve(out, 'nav_walk_web.wasm')),
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
  onExit: (c) => { code = c; },
  quit: (c) => { code = c; },
});
process.exitCode = code;
