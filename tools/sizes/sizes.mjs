// sizes.mjs: the report of scripts/function-sizes. Reads the C and C++
// functions universal-ctags found (tab-separated rows "START END NAME FILE"
// on standard input), parses the JavaScript files named as arguments with
// acorn, and prints the longest function and the largest file of each
// folder, then the longest functions overall.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/browser/package.json'));
const acorn = require('acorn');

function nameOf(node, parent) {
  if (node.id && node.id.name) return node.id.name;
  if (parent && parent.type === 'VariableDeclarator' && parent.id.name) return parent.id.name;
  if (parent && (parent.type === 'Property' || parent.type === 'MethodDefinition') && parent.key) {
    return parent.key.name || String(parent.key.value);
  }
  return '(anonymous)';
}

function walk(node, parent, file, out) {
  if (!node || typeof node.type !== 'string') return;
  if (/^(FunctionDeclaration|FunctionExpression|ArrowFunctionExpression)$/.test(node.type)) {
    out.push({ name: nameOf(node, parent), file, start: node.loc.start.line, end: node.loc.end.line });
  }
  for (const key of Object.keys(node)) {
    if (key === 'loc') continue;
    const v = node[key];
    if (Array.isArray(v)) for (const c of v) walk(c, node, file, out);
    else if (v && typeof v.type === 'string') walk(v, node, file, out);
  }
}

function jsFunctions(file, out) {
  const text = readFileSync(file, 'utf8');
  for (const sourceType of ['module', 'script']) {
    try {
      walk(acorn.parse(text, { ecmaVersion: 'latest', sourceType, locations: true }), null, file, out);
      return;
    } catch (e) {
      if (sourceType === 'script') throw new Error(`${file}: ${e.message}`);
    }
  }
}

const functions = [];
for (const line of readFileSync(0, 'utf8').split('\n')) {
  const [start, end, name, file] = line.split('\t');
  if (file && Number(end) >= Number(start)) functions.push({ name, file, start: Number(start), end: Number(end) });
}
const files = new Set(functions.map((f) => f.file));
for (const file of process.argv.slice(2)) {
  jsFunctions(file, functions);
  files.add(file);
}
for (const f of functions) f.lines = f.end - f.start + 1;

const folder = (file) => path.dirname(file);
const byFolder = new Map();
const entry = (d) => byFolder.get(d) || byFolder.set(d, { fn: null, file: null, fileLines: 0 }).get(d);
for (const f of functions) {
  const e = entry(folder(f.file));
  if (!e.fn || f.lines > e.fn.lines) e.fn = f;
}
for (const file of files) {
  const lines = readFileSync(file, 'utf8').split('\n').length - 1;
  const e = entry(folder(file));
  if (lines > e.fileLines) Object.assign(e, { file, fileLines: lines });
}

const pad = (s, n) => String(s).padEnd(n);
console.log('Longest function and largest file, per folder:');
for (const d of [...byFolder.keys()].sort()) {
  const e = byFolder.get(d);
  const fn = e.fn ? `${String(e.fn.lines).padStart(4)}  ${pad(`${e.fn.name} (${path.basename(e.fn.file)}:${e.fn.start})`, 46)}` : pad('', 52);
  console.log(`  ${pad(d, 26)} ${fn} ${String(e.fileLines).padStart(5)}  ${path.basename(e.file || '')}`);
}
console.log('Longest functions overall:');
const top = Number(process.env.TOP || 15);
for (const f of functions.sort((a, b) => b.lines - a.lines).slice(0, top)) {
  console.log(`  ${String(f.lines).padStart(4)}  ${f.name}  ${f.file}:${f.start}`);
}
