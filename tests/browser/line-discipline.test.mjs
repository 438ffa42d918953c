// The page's line editing (web/line-discipline.js) on its own: what a read
// gets and what the console is shown, for lines edited in the page's field,
// keys and pasted text, while the program waits and ahead of its reads.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LineDiscipline, Interrupted, shown } from '../../web/line-discipline.js';

const decoder = new TextDecoder();

// A discipline with its console and its field: lines() is what the field
// was told to show, in order.
function setup() {
  const echoed = [];
  const fieldShows = [];
  const discipline = new LineDiscipline(
    (text) => echoed.push(text),
    (text) => fieldShows.push(text),
  );
  return { discipline, screen: () => echoed.join(''), lines: () => fieldShows };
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

test('keys while the program waits: each line ends its read, with LF, and is echoed', async () => {
  const cases = [
    // [keys, the bytes the read gets, the console]
    ['0.3\r', '0.3\n', '0.3\r\n'],
    ['0.39\x7f\r', '0.3\n', '0.3\r\n'],
    ['ab\b\bc\r', 'c\n', 'c\r\n'],
    ['\x7f\r', '\n', '\r\n'], // nothing to take back
    ['abc\x15x\r', 'x\n', 'x\r\n'], // Ctrl-U takes the line back
    ['ж\r', 'ж\n', 'ж\r\n'],
    ['\x1a\r', '\x1a\n', '^Z\r\n'],
    ['a\x1a\x7f\r', 'a\n', 'a\r\n'],
    ['a\tb\r', 'a\tb\n', 'a^Ib\r\n'], // a pasted Tab stays in the line
    ['1👍🏽\x7f\r', '1\n', '1\r\n'], // Backspace takes an emoji with its modifier
    ['де\u0301\x7f\r', 'д\n', 'д\r\n'], // and a letter with its accent
    ['x\x1b[Ay\x1bOP\r', 'xy\n', 'xy\r\n'], // arrow and function keys dropped
    ['q\x01\x07\u0085\r', 'q\n', 'q\r\n'], // other control characters dropped
    ['1\r\n', '1\n', '1\r\n'], // CR LF is one line end
    ['2\n', '2\n', '2\r\n'],
  ];
  for (const [keys, bytes, screen] of cases) {
    const { discipline, screen: echoed } = setup();
    const read = discipline.read(100);
    discipline.input(keys);
    assert.equal(decoder.decode(await read), bytes, JSON.stringify(keys));
    assert.equal(echoed(), screen, JSON.stringify(keys));
  }
});

test('a line edited in the field: Enter hands what the field holds', async () => {
  const { discipline, screen, lines } = setup();
  const read = startRead(discipline);
  discipline.edit('0.');
  discipline.edit('0.39');
  discipline.edit('0.3');
  await settle();
  assert.equal(read.done, false); // editing hands nothing
  assert.equal(screen(), ''); // the field shows the line, not the console
  discipline.input('\r');
  await settle();
  assert.equal(decoder.decode(read.bytes), '0.3\n');
  assert.equal(screen(), '0.3\r\n');
  assert.deepEqual(lines(), ['']); // the field is emptied for the next line

  // What a line cannot hold does not reach the program from the field either.
  const next = startRead(discipline);
  discipline.edit('a\x1a\x07b');
  discipline.input('\r');
  await settle();
  assert.equal(decoder.decode(next.bytes), 'a\x1ab\n');
});

test('shown: control characters in caret notation', () => {
  assert.equal(shown('a\x1a\t\x7fж'), 'a^Z^I^?ж');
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
  discipline.edit('97');
  discipline.input('\x04');
  await settle();
  assert.equal(decoder.decode(read.bytes), '97');
  assert.equal(screen(), '97'); // the line, and nothing for Ctrl-D itself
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
  const { discipline, screen, lines } = setup();
  const output = (text) => discipline.echo(text); // the program's own writes
  output('x=');
  const first = discipline.read(100);
  discipline.input('0.3\r0.4\r\rtail');
  assert.equal(discipline.line, 'tail'); // the unfinished last line stays in the field
  assert.equal(lines().at(-1), 'tail');
  assert.equal(decoder.decode(await first), '0.3\n');
  output('y=');
  assert.equal(await readText(discipline, 100), '0.4\n');
  output('[pause]');
  assert.equal(await readText(discipline, 100), '\n');
  output('end');
  const last = startRead(discipline);
  await settle();
  assert.equal(last.done, false);
  discipline.edit('tail!');
  discipline.input('\r');
  await settle();
  assert.equal(decoder.decode(last.bytes), 'tail!\n');
  assert.equal(screen(), 'x=0.3\r\ny=0.4\r\n[pause]\r\nendtail!\r\n');
});

test('a line handed ahead of a read is echoed when the read comes', async () => {
  const { discipline, screen } = setup();
  discipline.edit('13');
  discipline.input('\r');
  assert.equal(screen(), '');
  discipline.echo('x=');
  const read = startRead(discipline);
  await settle();
  assert.equal(decoder.decode(read.bytes), '13\n');
  assert.equal(screen(), 'x=13\r\n');
});

test('Ctrl-C fails the waiting read, or the next one, with Interrupted', async () => {
  let { discipline, screen, lines } = setup();
  const waiting = startRead(discipline);
  discipline.edit('12');
  discipline.input('\x03');
  await settle();
  assert.ok(waiting.error instanceof Interrupted);
  assert.equal(screen(), '12^C\r\n');
  assert.deepEqual(lines(), ['']);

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
