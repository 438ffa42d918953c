#!/usr/bin/env node
// The transcript table (this folder's NAME.txt files; README.md gives the
// format) for the checks written in JavaScript: the page's tests and the web
// package's check.
//
//   node tests/transcripts/transcripts.mjs dump [DIR]
//       every case of DIR (this folder by default), one JSON line a case,
//       as the C++ and Python readers dump them; a mistake in the data goes
//       to standard error with exit status 1
//
// As a module: load(dir) gives every case, find(program, name) one case and
// text(program, name) one of a file's texts.
//
// The reader works on the file's bytes, as one JavaScript character a byte
// (Latin-1), so that an escaped byte \xNN is a byte wherever it stands and
// every field comes out as the other readers give it, byte for byte. The
// text fields are handed out as ordinary strings.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const HERE = path.dirname(fileURLToPath(import.meta.url));

// A mistake in the data, or a table that cannot be read.
export class TranscriptError extends Error {
  constructor(message) {
    super(message);
    this.name = 'TranscriptError';
  }
}

// An answer's marks inside a resolved dialogue; no value holds them as such.
const OPEN = '\x01';
const CLOSE = '\x02';

const bytes = (s) => Buffer.from(s, 'latin1'); // a byte string's bytes
const fromUtf8 = (s) => Buffer.from(s, 'utf8').toString('latin1'); // a string's UTF-8 as a byte string
const toUtf8 = (s) => bytes(s).toString('utf8'); // a byte string read as UTF-8

function fail(where, what) {
  throw new TranscriptError(toUtf8(`${where}: ${what}`));
}

// The characters of code page 866's bytes 0x80 to 0xFF; bytes below 0x80
// are ASCII.
const UPPER_HALF = [
  // 0x80: А to Я, 0xA0: а to п
  ...Array.from({ length: 48 }, (_, i) => 0x0410 + i),
  // 0xB0: shades and box drawing
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
  0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
  0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,
  0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
  // 0xE0: р to я
  ...Array.from({ length: 16 }, (_, i) => 0x0440 + i),
  // 0xF0: Ё ё Є є Ї ї Ў ў, degree, bullet, middle dot, root, numero, currency, square, no-break space
  0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040e, 0x045e,
  0x00b0, 0x2219, 0x00b7, 0x221a, 0x2116, 0x00a4, 0x25a0, 0x00a0,
];
const CP866 = new Map(UPPER_HALF.map((c, i) => [c, 0x80 + i]));

// A UTF-8 byte string in code page 866, or null when it is not UTF-8 or
// holds a character code page 866 lacks. A lead byte takes as many
// continuation bytes as it announces, whatever character they make.
export function cp866(utf8) {
  const out = Buffer.alloc(utf8.length);
  let n = 0;
  for (let at = 0; at < utf8.length; ) {
    const lead = utf8.charCodeAt(at++);
    let c = lead;
    if (lead >= 0x80) {
      let more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
      if (more < 0 || lead > 0xf4) return null;
      c = lead & (0x3f >> more);
      for (; more > 0; --more) {
        if (at === utf8.length || (utf8.charCodeAt(at) & 0xc0) !== 0x80) return null;
        c = (c << 6) | (utf8.charCodeAt(at++) & 0x3f);
      }
      if (c >= 0x80) c = CP866.get(c);
      if (c === undefined) return null;
    }
    out[n++] = c;
  }
  return out.subarray(0, n);
}

const ESCAPES = { r: '\r', n: '\n', t: '\t', s: ' ', '\\': '\\', '[': '[', ']': ']', '{': '{', '}': '}' };

function hexDigit(c) {
  return /^[0-9A-Fa-f]$/.test(c) ? parseInt(c, 16) : -1;
}

// A value with its escapes and {text} references resolved; answers in [ ]
// are left as the marks OPEN and CLOSE, on which the caller splits.
function resolve(value, texts, where) {
  let out = '';
  for (let i = 0; i < value.length; ++i) {
    const c = value[i];
    if (c === '[') {
      out += OPEN;
    } else if (c === ']') {
      out += CLOSE;
    } else if (c === '{') {
      const end = value.indexOf('}', i);
      if (end < 0) fail(where, 'a { without its }');
      const name = value.slice(i + 1, end);
      if (!texts.has(name)) fail(where, `no text named '${name}'`);
      out += texts.get(name);
      i = end;
    } else if (c === '\\') {
      if (++i === value.length) fail(where, 'a \\ at the end of the line');
      const e = value[i];
      if (e === 'x') {
        const high = i + 2 < value.length ? hexDigit(value[i + 1]) : -1;
        const low = high >= 0 ? hexDigit(value[i + 2]) : -1;
        if (low < 0) fail(where, '\\x without two hexadecimal digits');
        if (high === 0 && (low === 1 || low === 2)) fail(where, '\\x01 and \\x02 are reserved');
        out += String.fromCharCode(high * 16 + low);
        i += 2;
      } else if (e in ESCAPES) {
        out += ESCAPES[e];
      } else {
        fail(where, `an unknown escape \\${e}`);
      }
    } else {
      out += c;
    }
  }
  return out;
}

// Splits a resolved dialogue into the output before each answer, the
// answers and the output after the last; the typed input and the screen
// follow from them.
function splitDialogue(dialogue, raw, enter, where) {
  let output = '';
  let at = 0;
  raw.screen = '';
  while (at < dialogue.length) {
    const open = dialogue.indexOf(OPEN, at);
    const text = open < 0 ? dialogue.slice(at) : dialogue.slice(at, open);
    if (text.includes(CLOSE)) fail(where, 'a ] without its [');
    output += text;
    raw.screen += text;
    if (open < 0) break;
    const close = dialogue.indexOf(CLOSE, open);
    if (close < 0) fail(where, 'a [ without its ]');
    const answer = dialogue.slice(open + 1, close);
    if (answer.includes(OPEN)) fail(where, 'a [ inside an answer');
    raw.before.push(output);
    raw.answers.push(answer);
    output = '';
    raw.input += answer + enter;
    raw.screen += `${answer}\n`;
    at = close + 1;
  }
  raw.before.push(output); // what comes after the last answer
}

// One case as the readers hand it out. Its byte strings stay beside it
// (not enumerable) for the dump.
function transcriptOf(raw) {
  const t = {
    program: toUtf8(raw.program),
    name: toUtf8(raw.name),
    location: toUtf8(raw.location),
    typed: raw.typed,
    input: bytes(raw.input), // standard input bytes
    out: raw.out, // standard output bytes, in code page 866
    // The dialogue as a console shows it: the output with each answer
    // echoed where it was typed and followed by "\n" (CR LF as written);
    // empty for a case given as bytes.
    screen: toUtf8(raw.screen),
    // The typed answers, and the output written before each and after the
    // last; empty for a case given as bytes.
    answers: raw.answers.map(toUtf8),
    before: raw.before.map(toUtf8),
    stop_kind: toUtf8(raw.stop_kind), // the failure report; both empty for a normal end
    stop_message: toUtf8(raw.stop_message),
  };
  Object.defineProperty(t, 'raw', { value: raw });
  return t;
}

// One program's file from its text and the shared texts (strings, or
// Buffers of the files' bytes): { program, texts, cases }, the texts in
// code page 866. Throws a TranscriptError naming the file and line of the
// first mistake.
export function parse(program, text, shared = '') {
  const byteString = (s) => (Buffer.isBuffer(s) ? s.toString('latin1') : fromUtf8(s));
  const name = fromUtf8(program);
  const texts = new Map();
  const cases = [];
  let enter = '\n';
  // The case being read: its dialogue and its output, joined over lines.
  let current = null;

  // Completes the case being read, with the Enter in force for it.
  const finish = () => {
    if (!current) return;
    const { raw, has, where } = current;
    current = null;
    if (has.dialogue === (has.input || has.output)) fail(where, 'a case needs a dialogue, or an input and an output');
    if (has.input !== has.output) fail(where, 'an input needs an output, and an output an input');
    let out;
    if (has.dialogue) {
      raw.typed = true;
      splitDialogue(raw.dialogue, raw, enter, where);
      out = raw.before.join('');
    } else {
      out = raw.output;
    }
    raw.out = cp866(out);
    if (!raw.out) fail(where, 'output that code page 866 cannot hold');
    delete raw.dialogue;
    delete raw.output;
    cases.push(raw);
  };

  const read = (source, file, onlyTexts) => {
    const lines = source.split('\n');
    for (let number = 1; number <= lines.length; ++number) {
      const line = lines[number - 1];
      const where = `${file}:${number}`;
      if (line.endsWith('\r')) fail(where, 'a CR at the end of the line (write \\r)');
      if (line === '' || line.startsWith('#')) continue;
      if (line.endsWith(' ') || line.endsWith('\t')) fail(where, 'a blank at the end of the line (write \\s)');
      const blank = line.indexOf(' ');
      const keyword = blank < 0 ? line : line.slice(0, blank);
      const value = blank < 0 ? '' : line.slice(blank + 1);
      if (keyword === 'text') {
        const nameEnd = value.indexOf(' ');
        if (nameEnd <= 0) fail(where, 'text NAME VALUE');
        texts.set(value.slice(0, nameEnd), resolve(value.slice(nameEnd + 1), texts, where));
        continue;
      }
      if (onlyTexts) fail(where, 'only texts belong here');
      if (keyword === 'enter') {
        finish();
        enter = resolve(value, texts, where);
        continue;
      }
      if (keyword === 'case') {
        finish();
        if (value === '') fail(where, 'a case without a name');
        if (cases.some((t) => t.name === value)) fail(where, `a second case named '${value}'`);
        current = {
          where,
          has: { dialogue: false, input: false, output: false },
          raw: {
            program: name, name: value, location: where, typed: false, input: '', out: null,
            screen: '', answers: [], before: [], stop_kind: '', stop_message: '',
            dialogue: '', output: '',
          },
        };
        continue;
      }
      if (!current) fail(where, `'${keyword}' outside a case`);
      const { raw, has } = current;
      if (keyword === 'dialogue') {
        raw.dialogue += resolve(value, texts, where);
        has.dialogue = true;
      } else if (keyword === 'input' || keyword === 'output') {
        const data = resolve(value, texts, where);
        if (data.includes(OPEN) || data.includes(CLOSE)) fail(where, '[ ] belong in a dialogue');
        raw[keyword] += data;
        has[keyword] = true;
      } else if (keyword === 'stop') {
        const report = resolve(value, texts, where);
        const kindEnd = report.indexOf(' ');
        if (kindEnd < 0) fail(where, 'stop KIND MESSAGE');
        raw.stop_kind = report.slice(0, kindEnd);
        raw.stop_message = report.slice(kindEnd + 1);
      } else {
        fail(where, `an unknown keyword '${keyword}'`);
      }
    }
  };

  read(byteString(shared), '_texts.txt', true);
  read(byteString(text), `${name}.txt`, false);
  finish();
  const texts866 = new Map();
  for (const key of [...texts.keys()].sort()) {
    const value = cp866(texts.get(key));
    if (!value) fail(`${name}.txt`, `the text '${key}' cannot be held in code page 866`);
    texts866.set(toUtf8(key), value);
  }
  return { program, texts: texts866, cases: cases.map(transcriptOf) };
}

function readBytes(file) {
  try {
    return fs.readFileSync(file);
  } catch {
    throw new TranscriptError(`cannot read ${file}`);
  }
}

// Every program file in dir (NAME.txt; _texts.txt holds the shared texts),
// in the order of their names' bytes.
export function loadFiles(dir = HERE) {
  const files = fs
    .readdirSync(dir)
    .filter((file) => file.endsWith('.txt') && file !== '.txt' && !file.startsWith('_'))
    .sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  const sharedFile = path.join(dir, '_texts.txt');
  const shared = fs.existsSync(sharedFile) ? readBytes(sharedFile) : Buffer.alloc(0);
  const all = files.map((file) => parse(file.slice(0, -4), readBytes(path.join(dir, file)), shared));
  if (all.length === 0) throw new TranscriptError(`no transcripts in ${dir}`);
  return all;
}

const loaded = new Map();
function filesOf(dir) {
  if (!loaded.has(dir)) loaded.set(dir, loadFiles(dir));
  return loaded.get(dir);
}

// Every case of every file in dir, in order.
export function load(dir = HERE) {
  return filesOf(dir).flatMap((file) => file.cases);
}

function fileOf(program, dir) {
  const file = filesOf(dir).find((f) => f.program === program);
  if (!file) throw new TranscriptError(`no transcripts of ${program}`);
  return file;
}

// The case `name` of `program`.
export function find(program, name, dir = HERE) {
  const t = fileOf(program, dir).cases.find((c) => c.name === name);
  if (!t) throw new TranscriptError(`no transcript '${name}' of ${program}`);
  return t;
}

// The text `name` of `program`'s file in code page 866, as the program writes it.
export function text(program, name, dir = HERE) {
  const value = fileOf(program, dir).texts.get(name);
  if (!value) throw new TranscriptError(`no text '${name}' of ${program}`);
  return value;
}

// Code page 866 bytes as a string.
export function fromCp866(data) {
  return Array.from(data, (b) => String.fromCodePoint(b < 0x80 ? b : UPPER_HALF[b - 0x80])).join('');
}

// A byte string as a dump's JSON string: the bytes as they are, but for
// the quote, the backslash and the control characters.
function dumpString(s) {
  const NAMED = { '"': '\\"', '\\': '\\\\', '\n': '\\n', '\r': '\\r', '\t': '\\t' };
  let out = '"';
  for (const c of s) {
    const code = c.charCodeAt(0);
    if (c in NAMED) out += NAMED[c];
    else if (code < 0x20 || code === 0x7f) out += `\\u00${code.toString(16).padStart(2, '0')}`;
    else out += c;
  }
  return `${out}"`;
}

// A case's line in the dump, as bytes: the fields in their order, input
// and out in hexadecimal.
export function dumpLine(t) {
  const r = t.raw;
  const list = (items) => `[${items.map(dumpString).join(',')}]`;
  const line =
    `{"program":${dumpString(r.program)},"name":${dumpString(r.name)},"location":${dumpString(r.location)},` +
    `"typed":${r.typed},"input":"${bytes(r.input).toString('hex')}","out":"${r.out.toString('hex')}",` +
    `"screen":${dumpString(r.screen)},"answers":${list(r.answers)},"before":${list(r.before)},` +
    `"stop_kind":${dumpString(r.stop_kind)},"stop_message":${dumpString(r.stop_message)}}\n`;
  return bytes(line);
}

function main(argv) {
  if (argv[0] === 'dump' && argv.length <= 2) {
    let cases;
    try {
      cases = loadFiles(argv[1] ?? HERE).flatMap((file) => file.cases);
    } catch (error) {
      if (!(error instanceof TranscriptError)) throw error;
      process.stderr.write(`${error.message}\n`);
      return 1;
    }
    fs.writeSync(1, Buffer.concat(cases.map(dumpLine)));
    return 0;
  }
  process.stderr.write('usage: transcripts.mjs dump [DIR]\n');
  return 2;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv.slice(2));
}
