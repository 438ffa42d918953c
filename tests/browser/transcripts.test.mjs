// The JavaScript reader of the transcript table (tests/transcripts/
// transcripts.mjs): what it makes of a case, and the message it gives for
// each mistake in the data, which must be the Python reader's message too
// (the C++ reader's tests hold the same table).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { HERE, TranscriptError, dumpLine, find, fromCp866, load, loadFiles, parse, text } from '../transcripts/transcripts.mjs';
import { tempDir } from './support.mjs';

const PYTHON_READER = path.join(HERE, 'transcripts.py');

// The Python reader's dump of dir: { status, stdout, stderr }.
function pythonDump(dir) {
  const run = spawnSync('python3', [PYTHON_READER, 'dump', dir]);
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString('utf8') };
}

// The Python reader's parse of each [data, shared] of items as the file
// p.txt, in one run: for each, { error } with its message or { dump }
// with its cases' dump in hexadecimal.
function pythonParse(items) {
  const script = [
    'import json, sys',
    'sys.path.insert(0, sys.argv[1])',
    'import transcripts',
    'results = []',
    'for data, shared in json.load(sys.stdin):',
    '    try:',
    '        cases = transcripts.parse("p", data, shared)',
    '        results.append({"dump": b"".join(map(transcripts.dump_line, cases)).hex()})',
    '    except transcripts.TranscriptError as error:',
    '        results.append({"error": str(error)})',
    'json.dump(results, sys.stdout)',
  ].join('\n');
  const out = execFileSync('python3', ['-c', script, HERE], { input: JSON.stringify(items) });
  return JSON.parse(out.toString('utf8'));
}

// A folder holding the files { NAME: text }.
function folderOf(files) {
  const dir = tempDir('transcripts-');
  for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), content);
  return dir;
}

describe('a case as the reader gives it', () => {
  test('a dialogue gives the input, the output, the screen and the steps', () => {
    const file = parse(
      'p',
      'text q Вопрос=\\s\nenter \\r\\n\ncase one\ndialogue {q}[1 2]\\r\\n{end}\ndialogue [\\]]\nstop EOverflow Floating point overflow\n',
      'text end Конец\\r\\n\n',
    );
    assert.equal(file.cases.length, 1);
    const [t] = file.cases;
    assert.equal(t.program, 'p');
    assert.equal(t.name, 'one');
    assert.equal(t.location, 'p.txt:3');
    assert.equal(t.typed, true);
    assert.deepEqual(t.input, Buffer.from('1 2\r\n]\r\n'));
    // "Вопрос= \r\nКонец\r\n" in code page 866.
    assert.equal(t.out.toString('hex'), '82aeafe0aee13d200d0a8aaeada5e60d0a');
    assert.equal(fromCp866(t.out), 'Вопрос= \r\nКонец\r\n');
    assert.equal(t.screen, 'Вопрос= 1 2\n\r\nКонец\r\n]\n');
    assert.deepEqual(t.answers, ['1 2', ']']);
    assert.deepEqual(t.before, ['Вопрос= ', '\r\nКонец\r\n', '']);
    assert.equal(t.stop_kind, 'EOverflow');
    assert.equal(t.stop_message, 'Floating point overflow');
    assert.equal(fromCp866(file.texts.get('end')), 'Конец\r\n');
  });

  test('bytes, and the Enter in force for each case', () => {
    const file = parse(
      'p',
      'case a\ndialogue x=[1]\nenter \\r\\n\ncase b\ndialogue x=[1]\n' +
        'case c\ninput \\x00\\x1A\\t\\s\\\\\ninput more\noutput \\{y\\}\n' +
        'case d\ninput \\xFF\\xD0\\x90\noutput \\xD0\\x90\n',
    );
    const [a, b, c, d] = file.cases;
    assert.deepEqual(a.input, Buffer.from('1\n'));
    assert.deepEqual(b.input, Buffer.from('1\r\n'));
    assert.equal(c.typed, false);
    assert.deepEqual(c.input, Buffer.from('\0\x1A\t \\more', 'latin1'));
    assert.deepEqual(c.out, Buffer.from('{y}'));
    assert.equal(c.screen, '');
    assert.deepEqual(c.answers, []);
    assert.deepEqual(c.before, []);
    assert.equal(c.stop_kind, '');
    // An escaped byte is a byte: in the input as it is, in the output as
    // a part of the UTF-8 that is recoded ("А").
    assert.deepEqual(d.input, Buffer.from([0xff, 0xd0, 0x90]));
    assert.deepEqual(d.out, Buffer.from([0x80]));
  });

  test('the table in this repository: every program has typed cases, and find and text reach them', () => {
    const cases = load();
    const programs = [...new Set(cases.map((t) => t.program))];
    assert.deepEqual(programs, [...programs].sort());
    for (const program of programs) assert.ok(cases.some((t) => t.program === program && t.typed), program);
    const inside = find('ringtest', 'inside: 0.25 only in real arithmetic');
    assert.deepEqual(inside.answers, ['0.3', '0.4', '']);
    assert.equal(fromCp866(text('ringtest', 'signoff')), 'Работу выполнила Ардовина А.А.\r\n');
    assert.throws(() => find('ringtest', 'no such case'), TranscriptError);
    assert.throws(() => text('ringtest', 'no such text'), TranscriptError);
  });

  test('the JavaScript and the Python reader dump the table alike', () => {
    const python = pythonDump(HERE);
    assert.equal(python.status, 0, python.stderr);
    const js = Buffer.concat(load().map(dumpLine));
    assert.ok(js.length > 0);
    assert.equal(js.toString('utf8'), python.stdout.toString('utf8'));
    assert.ok(js.equals(python.stdout));
  });

  test('the dump runs as a command', () => {
    const out = execFileSync(process.execPath, [path.join(HERE, 'transcripts.mjs'), 'dump']);
    const lines = out.toString('utf8').trimEnd().split('\n');
    assert.equal(lines.length, load().length);
    const first = JSON.parse(lines[0]);
    assert.equal(first.location, load()[0].location);
    assert.equal(first.out, load()[0].out.toString('hex'));
  });
});

// Each mistake and its whole message, in a file p.txt (and the shared
// texts where given); null where the data is right.
const MISTAKES = [
  ['case a\ndialogue x= \n', 'p.txt:2: a blank at the end of the line (write \\s)'],
  ['case a\ndialogue x=\t\n', 'p.txt:2: a blank at the end of the line (write \\s)'],
  ['case a\ndialogue x=\r\n', 'p.txt:2: a CR at the end of the line (write \\r)'],
  ['# a comment\r\n', 'p.txt:1: a CR at the end of the line (write \\r)'],
  ['case a\ndialogue {nothing}\n', "p.txt:2: no text named 'nothing'"],
  ['case a\ndialogue {x\n', 'p.txt:2: a { without its }'],
  ['case a\ndialogue x\\\n', 'p.txt:2: a \\ at the end of the line'],
  ['case a\ndialogue [1\n', 'p.txt:1: a [ without its ]'],
  ['case a\ndialogue 1]\n', 'p.txt:1: a ] without its ['],
  ['case a\ndialogue [1[2]\n', 'p.txt:1: a [ inside an answer'],
  ['case a\ndialogue \\q\n', 'p.txt:2: an unknown escape \\q'],
  ['case a\ninput \\x4\n', 'p.txt:2: \\x without two hexadecimal digits'],
  ['case a\ninput \\x4g\n', 'p.txt:2: \\x without two hexadecimal digits'],
  ['case a\ninput \\x01\n', 'p.txt:2: \\x01 and \\x02 are reserved'],
  ['case a\ninput 1\n', 'p.txt:1: an input needs an output, and an output an input'],
  ['case a\noutput 1\n', 'p.txt:1: an input needs an output, and an output an input'],
  ['case a\ninput [1]\noutput 1\n', 'p.txt:2: [ ] belong in a dialogue'],
  ['case a\ndialogue x\ninput 1\noutput x\n', 'p.txt:1: a case needs a dialogue, or an input and an output'],
  ['case a\n', 'p.txt:1: a case needs a dialogue, or an input and an output'],
  ['case a\ndialogue x\ncase b\n', 'p.txt:3: a case needs a dialogue, or an input and an output'],
  ['case a\ndialogue x\ncase a\n', "p.txt:3: a second case named 'a'"],
  ['case\n', 'p.txt:1: a case without a name'],
  ['dialogue x\n', "p.txt:1: 'dialogue' outside a case"],
  ['case a\nsay x\n', "p.txt:2: an unknown keyword 'say'"],
  ['case a\ndialogue x\nstop EOverflow\n', 'p.txt:3: stop KIND MESSAGE'],
  ['text x\n', 'p.txt:1: text NAME VALUE'],
  ['text  x y\n', 'p.txt:1: text NAME VALUE'],
  ['text € x\ncase a\ndialogue x\n', null], // a name may be anything; the value is what must fit
  ['text t €\ncase a\ndialogue x\n', "p.txt: the text 't' cannot be held in code page 866"],
  ['case a\ndialogue €\n', 'p.txt:1: output that code page 866 cannot hold'],
  ['case a\noutput \\xFF\ninput x\n', 'p.txt:1: output that code page 866 cannot hold'],
  ['case a\ndialogue x=[\\xFF]\n', null], // an answer is bytes
  ['case a\ndialogue x\n', "_texts.txt:1: only texts belong here", 'case b\n'],
  ['case a\ndialogue {s}\n', null, 'text s Ж\n'],
];

describe('mistakes in the data name their line', () => {
  let python = null;
  for (const [index, [data, message, shared = '']] of MISTAKES.entries()) {
    test(JSON.stringify(shared ? `${shared}|${data}` : data), () => {
      // The Python reader reads the same data to the same end.
      python ??= pythonParse(MISTAKES.map(([d, , s = '']) => [d, s]));
      if (message === null) {
        const file = parse('p', data, shared);
        assert.deepEqual(python[index], { dump: Buffer.concat(file.cases.map(dumpLine)).toString('hex') });
      } else {
        assert.throws(() => parse('p', data, shared), (error) => {
          assert.ok(error instanceof TranscriptError);
          assert.equal(error.message, message);
          return true;
        });
        assert.deepEqual(python[index], { error: message });
      }
    });
  }

  test('a folder: program files in order, the shared texts, the first mistake of the first file', () => {
    const dir = folderOf({
      'b.txt': 'case one\ndialogue {s}[]\n',
      'a.txt': 'case one\ninput\noutput {s}\n',
      '_texts.txt': 'text s S\n',
      'notes.md': 'not a table\n',
    });
    assert.deepEqual(
      load(dir).map((t) => [t.program, t.location, t.out.toString()]),
      [
        ['a', 'a.txt:1', 'S'],
        ['b', 'b.txt:1', 'S'],
      ],
    );
    fs.writeFileSync(path.join(dir, 'c.txt'), 'case x\r\ndialogue x\n');
    fs.writeFileSync(path.join(dir, 'd.txt'), 'nonsense\n');
    assert.throws(() => loadFiles(dir), { message: 'c.txt:1: a CR at the end of the line (write \\r)' });
    assert.equal(pythonDump(dir).stderr, 'c.txt:1: a CR at the end of the line (write \\r)\n');
    fs.rmSync(dir, { recursive: true });
  });

  test('a folder without program files', () => {
    const dir = folderOf({ '_texts.txt': 'text s S\n' });
    assert.throws(() => loadFiles(dir), { message: `no transcripts in ${dir}` });
    assert.equal(pythonDump(dir).stderr, `no transcripts in ${dir}\n`);
    fs.rmSync(dir, { recursive: true });
  });
});
