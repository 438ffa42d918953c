// The page's line editing (web/line-discipline.js) on its own: what a read
// gets and what the screen is shown, for keys typed while the program
// waits and for text that arrives ahead of its reads.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LineDiscipline, Interrupted, columns } from '../../web/line-discipline.js';

const decoder = new TextDecoder();

function setup() {
  const echoed = [];
  const discipline = new LineDiscipline((text) => echoed.push(text));
  return { discipline, screen: () => echoed.join('') };
}

// Starts a read and reports whether it has settled yet, and with what.
function startRead(discipline, max = 4096) {
  const state = { done: false, bytes: null, error: null };
  discipline.read(max).then(
    (bytes) => Object.assign(state, { done: true, bytes }),
    (error) => Object.assign(state, { done: true, error }),
  );
  return state;
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

async function readText(discipline, max) {
  return decoder.decode(await discipline.read(max));
}

test('keys typed while the program waits: each line ends its read, with LF', async () => {
  const cases = [
    // [keys, the bytes the read gets, the screen]
    ['0.3\r', '0.3\n', '0.3\r\n'],
    ['0.39\x7f\r', '0.3\n', '0.39\b \b\r\n'],
    ['ab\b\bc\r', 'c\n', 'ab\b \b\b \bc\r\n'],
    ['\x7f\r', '\n', '\r\n'], // nothing to take back
    ['abc\x15x\r', 'x\n', 'abc\b \b\b \b\b \bx\r\n'], // Ctrl-U takes the line back
    ['ж\r', 'ж\n', 'ж\r\n'],
    ['\x1a\r', '\x1a\n', '^Z\r\n'],
    ['a\x1a\x7f\r', 'a\n', 'a^Z\b\b  \b\b\r\n'], // ^Z takes two columns
    ['中\x7f\r', '\n', '中\b\b  \b\b\r\n'],
    ['x\x1b[Ay\x1bOP\r', 'xy\n', 'xy\r\n'], // arrow and function keys dropped
    ['q\x01\x07\r', 'q\n', 'q\r\n'], // other control characters dropped
    ['1\r\n', '1\n', '1\r\n'], // CR LF is one line end
    ['2\n', '2\n', '2\r\n'],
  ];
  for (const [keys, bytes, screen] of cases) {
    const { discipline, screen: shown } = setup();
    const read = discipline.read(100);
    discipline.input(keys);
    assert.equal(decoder.decode(await read), bytes, JSON.stringify(keys));
    assert.equal(shown(), screen, JSON.stringify(keys));
  }
});

test('Ctrl-D: end of input on an empty line, the typed text without LF otherwise', async () => {
  const { discipline, screen } = setup();
  let read = startRead(discipline);
  discipline.input('\x04');
  await settle();
  assert.equal(read.bytes.length, 0);

  // After end of input a read waits again, as on a terminal.
  read = startRead(discipline);
  await settle();
  assert.equal(read.done, false);
  discipline.input('97\x04');
  await settle();
  assert.equal(decoder.decode(read.bytes), '97');
  assert.equal(screen(), '97'); // Ctrl-D itself shows nothing
});

test('a read never gets more than it asks for; the rest waits for the next', async () => {
  const { discipline } = setup();
  discipline.input('123456789\r');
  assert.equal(await readText(discipline, 4), '1234');
  assert.equal(await readText(discipline, 4), '5678');
  assert.equal(await readText(discipline, 4), '9\n');
  // Multi-byte characters are cut as bytes: the program reads bytes.
  discipline.input('жж\r');
  const bytes = [...(await discipline.read(3)), ...(await discipline.read(3))];
  assert.deepEqual(bytes, [0xd0, 0xb6, 0xd0, 0xb6, 0x0a]);
});

test('pasted lines go one per read, each echoed when its read takes it', async () => {
  const { discipline, screen } = setup();
  const output = (text) => discipline.echo(text); // the program's own writes
  output('x=');
  const first = discipline.read(100);
  discipline.input('0.3\r0.4\r\rtail');
  assert.equal(decoder.decode(await first), '0.3\n');
  output('y=');
  assert.equal(await readText(discipline, 100), '0.4\n');
  output('[pause]');
  assert.equal(await readText(discipline, 100), '\n');
  output('end');
  // The unfinished last line shows after the prompt of the read that waits for it.
  const last = startRead(discipline);
  await settle();
  assert.equal(last.done, false);
  discipline.input('!\r');
  await settle();
  assert.equal(decoder.decode(last.bytes), 'tail!\n');
  assert.equal(screen(), 'x=0.3\r\ny=0.4\r\n[pause]\r\nendtail!\r\n');
});

test('keys typed ahead of a read are edited unseen and shown when it comes', async () => {
  const { discipline, screen } = setup();
  discipline.input('12\x7f3');
  assert.equal(screen(), '');
  const read = startRead(discipline);
  await settle();
  assert.equal(screen(), '13');
  discipline.input('\x7f4\r');
  await settle();
  assert.equal(decoder.decode(read.bytes), '14\n');
  assert.equal(screen(), '13\b \b4\r\n');
});

test('Ctrl-C fails the waiting read, or the next one, with Interrupted', async () => {
  let { discipline, screen } = setup();
  const waiting = startRead(discipline);
  discipline.input('12\x03');
  await settle();
  assert.ok(waiting.error instanceof Interrupted);
  assert.equal(screen(), '12^C\r\n');

  ({ discipline } = setup());
  discipline.input('typed ahead\r\x03');
  await assert.rejects(discipline.read(10), Interrupted);
});

test('cancel fails the waiting read; one read waits at a time', async () => {
  const { discipline } = setup();
  const first = discipline.read(10);
  await assert.rejects(discipline.read(10), /already waiting/);
  const reason = new Error('gone');
  discipline.cancel(reason);
  await assert.rejects(first, (error) => error === reason);
});

test('columns: wide characters take two, combining marks none', () => {
  assert.deepEqual(['a', 'ж', '中', '한', '😀', '\u0301'].map(columns), [1, 1, 2, 2, 2, 0]);
});
