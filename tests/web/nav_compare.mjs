// Holds the native and the browser walk (nav_walk's output) side by side:
// node nav_compare.mjs NATIVE_FILE WEB_FILE TOLERANCE
// Every line but the positions must match exactly; positions within TOLERANCE world units (on the
// ground plane, and in height). Prints the largest difference seen.
import { readFileSync } from 'node:fs';

const [nativeFile, webFile, tol] = process.argv.slice(2);
const tolerance = Number(tol);
const lines = (f) => readFileSync(f, 'utf8').trimEnd().split('\n');
const a = lines(nativeFile), b = lines(webFile);
const problems = [];
let worst = 0, worstAt = '', positions = 0;
if (a.length !== b.length) problems.push(`line counts differ: native ${a.length}, browser ${b.length}`);
for (let i = 0; i < Math.min(a.length, b.length); ++i) {
  const x = a[i].split(' '), y = b[i].split(' ');
  if (x[0] === 'at' && y[0] === 'at' && x.length === 8 && y.length === 8) {
    ++positions;
    const flat = Math.hypot(x[3] - y[3], x[5] - y[5]), up = Math.abs(x[4] - y[4]);
    const d = Math.max(flat, up);
    if (d > worst) { worst = d; worstAt = `step ${x[1]} agent ${x[2]}`; }
    if (x[1] !== y[1] || x[2] !== y[2] || x[6] !== y[6] || x[7] !== y[7])
      problems.push(`line ${i + 1}: states differ: "${a[i]}" / "${b[i]}"`);
    else if (d > tolerance) problems.push(`line ${i + 1}: ${d.toFixed(5)} apart: "${a[i]}" / "${b[i]}"`);
  } else if (a[i] !== b[i]) {
    problems.push(`line ${i + 1}: "${a[i]}" / "${b[i]}"`);
  }
}
console.log(`${positions} positions compared, largest difference ${worst.toFixed(5)}` +
            (worstAt ? ` (${worstAt})` : '') + `, tolerance ${tolerance}`);
for (const p of problems.slice(0, 20)) console.log('  ' + p);
if (problems.length > 20) console.log(`  ... ${problems.length - 20} more`);
process.exit(problems.length ? 1 : 0);
