// The transcript table for the page's tests and the web package's check,
// as the build wrote it: transcripts.json in the build's folder
// (tests/support/transcript_json.h gives its fields). The C++ reader is
// the table's one parser; this module only reads its JSON.
//
// Environment:
//   TRANSCRIPTS_JSON   the file (default build/wasi/transcripts.json)
//
// load() gives every case, find(program, name) one case and
// text(program, name) one of a file's texts. A case's input and out are
// Buffers of its bytes (out and the texts in code page 866, which
// fromCp866 reads); its other fields are as the JSON has them.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const TRANSCRIPTS_JSON = path.resolve(
  process.env.TRANSCRIPTS_JSON || path.join(ROOT, 'build/wasi/transcripts.json'),
);

let table = null;
function files() {
  if (table) return table;
  if (!fs.existsSync(TRANSCRIPTS_JSON)) {
    throw new Error(`no transcript table at ${TRANSCRIPTS_JSON}: build the target transcripts_json or set TRANSCRIPTS_JSON`);
  }
  const { programs } = JSON.parse(fs.readFileSync(TRANSCRIPTS_JSON, 'utf8'));
  table = programs.map(({ program, texts, cases }) => ({
    program,
    texts: new Map(Object.entries(texts).map(([name, hex]) => [name, Buffer.from(hex, 'hex')])),
    cases: cases.map((t) => ({ program, ...t, input: Buffer.from(t.input, 'hex'), out: Buffer.from(t.out, 'hex') })),
  }));
  return table;
}

function fileOf(program) {
  const file = files().find((f) => f.program === program);
  if (!file) throw new Error(`no transcripts of ${program}`);
  return file;
}

// Every case of every program, in the order of the programs' names.
export function load() {
  return files().flatMap((file) => file.cases);
}

// The case `name` of `program`.
export function find(program, name) {
  const t = fileOf(program).cases.find((c) => c.name === name);
  if (!t) throw new Error(`no transcript '${name}' of ${program}`);
  return t;
}

// The text `name` of `program`'s file in code page 866, as the program writes it.
export function text(program, name) {
  const value = fileOf(program).texts.get(name);
  if (!value) throw new Error(`no text '${name}' of ${program}`);
  return value;
}

const IBM866 = new TextDecoder('ibm866');

// Code page 866 bytes as a string.
export function fromCp866(data) {
  return IBM866.decode(data);
}
