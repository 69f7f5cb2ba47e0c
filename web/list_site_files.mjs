#!/usr/bin/env node
// Writes the site's file list, site-files.json, made as the last step of the web build: every file
// the offline copy holds, with its size and SHA-256, and a name for the build made of them all. The
// service worker caches a build only when every file it fetched matches this list, so a file cut
// short (a copy still under way while a player opens the page) never gets into the offline copy.
//
//   node web/list_site_files.mjs [SITE_FOLDER]     (default build/web/site)
//
// Left out: the list itself, the service worker (the browser fetches and checks it itself) and
// test/ (files the browser test serves beside the site).
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const LIST_NAME = 'site-files.json';
const LEFT_OUT = new Set([LIST_NAME, 'sw.js']);
const LEFT_OUT_FOLDERS = new Set(['test']);

function walk(root, rel, out) {
  for (const entry of fs.readdirSync(path.join(root, rel), { withFileTypes: true })) {
    const name = rel ? `${rel}/${entry.name}` : entry.name;
    if (entry.isDirectory()) {
      if (!(rel === '' && LEFT_OUT_FOLDERS.has(entry.name))) walk(root, name, out);
    } else if (entry.isFile() && !(rel === '' && LEFT_OUT.has(entry.name)) && !entry.name.endsWith('.tmp')) {
      out.push(name);
    }
  }
}

export function listSiteFiles(root) {
  const names = [];
  walk(root, '', names);
  names.sort();
  const files = {};
  const all = createHash('sha256');
  for (const name of names) {
    const body = fs.readFileSync(path.join(root, name));
    const sha256 = createHash('sha256').update(body).digest('hex');
    files[name] = { size: body.length, sha256 };
    all.update(`${name}\n${body.length}\n${sha256}\n`);
  }
  return { build: all.digest('hex').slice(0, 16), files };
}

// Written beside and renamed over, so nobody reads half a list.
export function writeSiteFileList(root) {
  const list = listSiteFiles(root);
  const target = path.join(root, LIST_NAME);
  const temp = `${target}.${process.pid}.tmp`;
  fs.writeFileSync(temp, JSON.stringify(list, null, 1) + '\n');
  fs.renameSync(temp, target);
  return list;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = path.resolve(process.argv[2] || 'build/web/site');
  try {
    const list = writeSiteFileList(root);
    console.log(`${LIST_NAME}: ${Object.keys(list.files).length} files, build ${list.build}`);
  } catch (e) {
    console.error(`list_site_files: ${e.message}`);
    process.exit(1);
  }
}
