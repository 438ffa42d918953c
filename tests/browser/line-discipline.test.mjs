// The page's cooked mode (web/line-discipline.js) on its own: what a read
// gets and what the console is shown, for lines handed by Enter and Ctrl-D,
// pasted blocks and Ctrl-C, while the program waits and ahead of its reads.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LineDiscipline, Interrupted, lineText, shown } from '../../web/line-discipline.js';

const decoder = new TextDecoder();

// A discipline with its console.
function setup() {
  const echoed = [];
  const discipline = new LineDiscipline((text) => echoed.push(text));
  return { discipline, screen: () => echoed.join(''), echo: (text) => echoed.push(text) };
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

test('Enter hands the line with LF and echoes it; a line keeps only what it can hold', async () => {
  const cases = [
    // [the field's line, the bytes the read gets, the console]
    ['0.3', '0.3\n', '0.3\r\n'],
    ['', '\n', '\r\n'],
    ['ж', 'ж\n', 'ж\r\n'],
    ['\x1a', '\x1a\n', '^Z\r\n'],
    ['a\tb', 'a\tb\n', 'a^Ib\r\n'], // a pasted Tab stays in the line
    ['q\x01\x07\x1b[A\u0085\x7f', 'q[A\n', 'q[A\r\n'], // other control characters are left out
    ['1👍🏽', '1👍🏽\n', '1👍🏽\r\n'],
  ];
  for (const [line, bytes, screen] of cases) {
    const { discipline, screen: echoed } = setup();
    const read = discipline.read(100);
    discipline.enter(line);
    assert.equal(decoder.decode(await read), bytes, JSON.stringify(line));
    assert.equal(echoed(), screen, JSON.stringify(line));
  }
});

test('lineText and shown: what a line holds, and how it is shown', () => {
  assert.equal(lineText('a\x00\x08\t\n\r\x1a\x1b\x7f\x80\x9f\xa0b'), 'a\t\x1a\xa0b');
  assert.equal(shown('a\x1a\t\x7fж'), 'a^Z^I^?ж');
});

test('Ctrl-D: end of input on an empty line, the typed text without LF otherwise', async () => {
  const { discipline, screen } = setup();
  let read = startRead(discipline);
  discipline.end('');
  await settle();
  assert.equal(read.bytes.length, 0);

  // After end of input a read waits again, as on a terminal.
  read = startRead(discipline);
  await settle();
  assert.equal(read.done, false);
  discipline.end('97');
  await settle();
  assert.equal(decoder.decode(read.bytes), '97');
  assert.equal(screen(), '97'); // the line, and nothing for Ctrl-D itself
});

test('a read never gets more than it asks for; the rest waits for the next', async () => {
  const { discipline } = setup();
  discipline.enter('123456789');
  assert.equal(await readText(discipline, 4), '1234');
  assert.equal(await readText(discipline, 4), '5678');
  assert.equal(await readText(discipline, 4), '9\n');
  // Multi-byte characters are cut as bytes: the program reads bytes.
  discipline.enter('жж');
  const bytes = [...(await discipline.read(3)), ...(await discipline.read(3))];
  assert.deepEqual(bytes, [0xd0, 0xb6, 0xd0, 0xb6, 0x0a]);
});

test('a long line is handed in reads of its size, each a piece of one copy', async () => {
  const { discipline } = setup();
  const line = `0.3${' '.repeat(1 << 20)}`;
  discipline.enter(line);
  let total = 0;
  let reads = 0;
  for (;;) {
    const bytes = await discipline.read(16384);
    total += bytes.length;
    reads += 1;
    assert.ok(bytes.length <= 16384);
    if (bytes[bytes.length - 1] === 0x0a) break;
  }
  assert.equal(total, line.length + 1);
  assert.equal(reads, Math.ceil((line.length + 1) / 16384));
});

test('a pasted block: its lines go one per read, each echoed when its read takes it; the rest is given back', async () => {
  const { discipline, screen, echo } = setup();
  echo('x=');
  const first = discipline.read(100);
  assert.equal(discipline.paste('0.3\r\n0.4\r\rtail'), 'tail'); // CR LF, CR and LF each end a line
  assert.equal(decoder.decode(await first), '0.3\n');
  echo('y=');
  assert.equal(await readText(discipline, 100), '0.4\n');
  echo('[pause]');
  assert.equal(await readText(discipline, 100), '\n');
  echo('end');
  const last = startRead(discipline);
  await settle();
  assert.equal(last.done, false); // the rest waits in the field, not for the program
  discipline.enter('tail!');
  await settle();
  assert.equal(decoder.decode(last.bytes), 'tail!\n');
  assert.equal(screen(), 'x=0.3\r\ny=0.4\r\n[pause]\r\nendtail!\r\n');
  assert.equal(discipline.paste('no line end'), 'no line end');
  assert.equal(discipline.paste('ends\n'), '');
  assert.equal(await readText(discipline, 100), 'ends\n');
});

test('a line handed ahead of a read is echoed when the read comes', async () => {
  const { discipline, screen, echo } = setup();
  discipline.enter('13');
  assert.equal(screen(), '');
  echo('x=');
  const read = startRead(discipline);
  await settle();
  assert.equal(decoder.decode(read.bytes), '13\n');
  assert.equal(screen(), 'x=13\r\n');
});

test('Ctrl-C fails the waiting read, or the next one, with Interrupted', async () => {
  let { discipline, screen } = setup();
  const waiting = startRead(discipline);
  discipline.interrupt('12');
  await settle();
  assert.ok(waiting.error instanceof Interrupted);
  assert.equal(screen(), '12^C\r\n');

  ({ discipline } = setup());
  discipline.enter('typed ahead');
  discipline.interrupt('');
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
