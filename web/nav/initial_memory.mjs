#!/usr/bin/env node
// Sets the initial size of the memory a WebAssembly module defines for itself, in place. The
// navigation module from npm starts with a fixed 64 MB, of which the game uses a few; it may grow
// its memory (its runtime grows it when its allocator runs short), so it can start small. Refused,
// leaving the file as it is, when the module has no memory of its own, cannot grow it, or holds
// data or a stack above the size asked for.
//
//   node web/nav/initial_memory.mjs MODULE.wasm MEGABYTES
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PAGE = 65536;

function readLeb(bytes, at) {
  let value = 0;
  let shift = 0;
  let byte;
  do {
    if (at >= bytes.length) throw new Error('the module is cut short');
    byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return { value, at };
}

function leb(value) {
  const out = [];
  do {
    let byte = value % 128;
    value = Math.floor(value / 128);
    if (value) byte |= 0x80;
    out.push(byte);
  } while (value);
  return out;
}

// A constant i32 expression (i32.const N; end) at `at`, or null.
function constExpr(bytes, at) {
  if (bytes[at] !== 0x41) return null;
  let value = 0;
  let shift = 0;
  let byte;
  let i = at + 1;
  do {
    byte = bytes[i++];
    value |= (byte & 0x7f) << shift;
    shift += 7;
  } while (byte & 0x80);
  if (shift < 32 && byte & 0x40) value |= ~0 << shift;
  return bytes[i] === 0x0b ? { value: value >>> 0, at: i + 1 } : null;
}

// The module's sections: id, where the body starts and ends.
function sections(bytes) {
  if (bytes.length < 8 || bytes.readUInt32LE(0) !== 0x6d736100 || bytes.readUInt32LE(4) !== 1)
    throw new Error('not a WebAssembly module');
  const out = [];
  let at = 8;
  while (at < bytes.length) {
    const id = bytes[at];
    const size = readLeb(bytes, at + 1);
    out.push({ id, head: at, start: size.at, end: size.at + size.value });
    at = size.at + size.value;
  }
  if (at !== bytes.length) throw new Error('the module is cut short');
  return out;
}

// The highest address the module's own data segments and i32 globals (its stack pointer) reach.
function highestStaticAddress(bytes, all) {
  let top = 0;
  const globals = all.find((s) => s.id === 6);
  if (globals) {
    let { value: count, at } = readLeb(bytes, globals.start);
    for (let i = 0; i < count; ++i) {
      const type = bytes[at];
      at += 2;  // type, mutability
      if (type === 0x7f) {
        const c = constExpr(bytes, at);
        if (c) {
          top = Math.max(top, c.value);
          at = c.at;
          continue;
        }
      }
      // Another kind of initialiser: skip to its end.
      while (bytes[at] !== 0x0b) ++at;
      ++at;
    }
  }
  const data = all.find((s) => s.id === 11);
  if (data) {
    let { value: count, at } = readLeb(bytes, data.start);
    for (let i = 0; i < count; ++i) {
      const kind = readLeb(bytes, at);
      at = kind.at;
      if (kind.value === 1) {
        // A passive segment: copied where the module's code says, which it checks itself.
        const size = readLeb(bytes, at);
        at = size.at + size.value;
        continue;
      }
      if (kind.value === 2) at = readLeb(bytes, at).at;  // memory index
      const offset = constExpr(bytes, at);
      if (!offset) throw new Error('a data segment is placed by an expression this tool does not read');
      const size = readLeb(bytes, offset.at);
      top = Math.max(top, offset.value + size.value);
      at = size.at + size.value;
    }
  }
  return top;
}

export function setInitialMemory(bytes, megabytes) {
  const pages = Math.ceil((megabytes * 1048576) / PAGE);
  const all = sections(bytes);
  const memory = all.find((s) => s.id === 5);
  if (!memory) throw new Error('the module defines no memory of its own (it imports it, or has none)');
  let { value: count, at } = readLeb(bytes, memory.start);
  if (count !== 1) throw new Error(`the module defines ${count} memories`);
  const flags = bytes[at++];
  if (!(flags & 1)) throw new Error('the module cannot grow its memory');
  if (flags & ~1) throw new Error('the module\'s memory is shared or 64-bit');
  const initial = readLeb(bytes, at);
  const maximum = readLeb(bytes, initial.at);
  if (maximum.at !== memory.end) throw new Error('the memory section holds more than one memory');
  const needed = Math.ceil(highestStaticAddress(bytes, all) / PAGE);
  if (pages < needed) throw new Error(`its data and stack reach page ${needed}, beyond the ${pages} asked for`);
  if (pages > maximum.value) throw new Error(`${pages} pages is more than its maximum of ${maximum.value}`);
  const body = Buffer.from([...leb(1), flags, ...leb(pages), ...leb(maximum.value)]);
  const section = Buffer.concat([Buffer.from([5, ...leb(body.length)]), body]);
  return {
    bytes: Buffer.concat([bytes.subarray(0, memory.head), section, bytes.subarray(memory.end)]),
    before: initial.value,
    after: pages,
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [file, megabytes] = process.argv.slice(2);
  if (!file || !(Number(megabytes) > 0)) {
    console.error('usage: node web/nav/initial_memory.mjs MODULE.wasm MEGABYTES');
    process.exit(2);
  }
  try {
    const { bytes, before, after } = setInitialMemory(fs.readFileSync(file), Number(megabytes));
    const temp = `${file}.${process.pid}.tmp`;
    fs.writeFileSync(temp, bytes);
    fs.renameSync(temp, file);
    console.log(`${path.basename(file)}: initial memory ${(before * PAGE) / 1048576} MB -> ${(after * PAGE) / 1048576} MB`);
  } catch (e) {
    console.error(`initial_memory: ${file}: ${e.message}`);
    process.exit(1);
  }
}
