// The page in Chromium: every typed case of the transcript table
// (tests/transcripts) typed into the console and its text read from the
// page, with JavaScript Promise Integration and with the Asyncify build;
// the failure report; the line editing a person uses (Backspace, paste,
// Ctrl-D, Ctrl-Z, Ctrl-C); running again and switching programs. Takes the
// site from SITE_DIR (scripts/build-site) and keeps a screenshot of each
// program in SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { find, fromCp866, load, text } from './transcripts.mjs';
import {
  PROGRAMS,
  SCREENSHOT_DIR,
  launch,
  openProgram,
  paste,
  screenText,
  serve,
  caseOnThePage,
  onThePage,
  siteWithProbe,
  typeAnswers,
  typeKeys,
  waitForEnd,
  waitForScreen,
  waitForState,
  withoutLocation,
} from './support.mjs';

const TRANSCRIPTS = load();
const TYPED = TRANSCRIPTS.filter((t) => t.typed);
// The programs with typed cases, in the table's order.
const TYPED_PROGRAMS = [...new Set(TYPED.map((t) => t.program))];

// A text of a program's file as the screen shows it.
const shownText = (program, name) => fromCp866(text(program, name));

// A prompt alone on the screen, as a pattern.
const promptAlone = (program, name) =>
  new RegExp(`^${shownText(program, name).trimEnd().replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);

const RING_INSIDE = caseOnThePage(find('ringtest', 'inside: 0.25 only in real arithmetic'));
const RING_X = shownText('ringtest', 'x');
const RING_Y = shownText('ringtest', 'y');

let browser;
let server;

before(async () => {
  server = await serve(siteWithProbe());
  browser = await launch();
  fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function endOf(page) {
  const screen = await waitForEnd(page);
  assert.deepEqual(page.errors, []);
  return screen;
}

// A page on a fresh run of the program: the page given, run again when its
// last run has ended, else a new page.
async function freshRun(page, program, jspi) {
  const state = await page?.evaluate(() => document.getElementById('session').dataset.state);
  if (['exited', 'stopped', 'failed'].includes(state)) {
    await page.click('#run-again');
    await waitForState(page, ['reading', 'exited']);
    return page;
  }
  await page?.close();
  return openProgram(browser, server.url, program, { jspi });
}

test('the table has typed cases for every program of programs.txt, and only for them', () => {
  assert.deepEqual([...TYPED_PROGRAMS].sort(), [...PROGRAMS].sort());
});

for (const engine of ['jspi', 'asyncify']) {
  describe(`with ${engine === 'jspi' ? 'JavaScript Promise Integration' : 'the Asyncify build'}`, () => {
    // One page a program, run again for each of its cases.
    for (const program of TYPED_PROGRAMS) {
      describe(`${program}: every typed case of the table`, () => {
        let page = null;
        let first = true;
        after(() => page?.close());
        for (const t of TYPED.filter((c) => c.program === program)) {
          test(`${t.name} (${t.location})`, async () => {
            page = await freshRun(page, program, engine === 'jspi');
            assert.equal(await page.getAttribute('html', 'data-engine'), engine);
            assert.equal(await page.textContent('#program-title'), program);
            await typeAnswers(page, t.answers);
            assert.equal(withoutLocation(await endOf(page)), caseOnThePage(t));
            assert.equal(await page.textContent('#status'), `Exit status ${t.stop_kind ? 1 : 0}`);
            if (engine === 'jspi' && first) {
              await page.screenshot({ path: path.join(SCREENSHOT_DIR, `${program}.png`), fullPage: true });
            }
            first = false;
          });
        }
      });
    }

    test('ringtest: "abc" stops it with the report on standard error set apart and announced, exit status 1', async () => {
      const page = await openProgram(browser, server.url, 'ringtest', { jspi: engine === 'jspi' });
      const t = find('ringtest', 'x not a number');
      await typeAnswers(page, t.answers);
      const rows = (await endOf(page)).split('\n');
      assert.equal(withoutLocation(rows.join('\n')), caseOnThePage(t));
      assert.match(rows[1], /^Exception EInOutError in module ringtest\.wasm at [0-9A-F]{8}\.$/);
      assert.equal(await page.textContent('#status'), 'Exit status 1');
      // The report, and only the report, is standard error's: bold, red and
      // marked by a bar, not by colour alone; the dialogue is plain.
      const marked = await page.$$eval('#log .err', (spans) =>
        spans.map((span) => {
          const style = getComputedStyle(span);
          return {
            text: span.textContent,
            bold: Number(style.fontWeight) >= 700,
            bar: parseFloat(style.borderLeftWidth) >= 2,
            red: style.color,
          };
        }),
      );
      assert.equal(marked.length, 1);
      assert.equal(withoutLocation(marked[0].text), `${rows[1]}\n${rows[2]}\n\n`.replace(/[0-9A-F]{8}\./, 'XXXXXXXX.'));
      assert.ok(marked[0].bold && marked[0].bar, JSON.stringify(marked[0]));
      const plain = await page.$eval('#log', (log) => getComputedStyle(log).color);
      assert.notEqual(marked[0].red, plain);
      // Screen readers are told the report at once (an alert), with what it says.
      assert.equal(await page.getAttribute('#report', 'role'), 'alert');
      assert.match(await page.textContent('#report'), /^Report on standard error: Exception EInOutError in module ringtest\.wasm at [0-9A-F]{8}\.\nInvalid numeric input\.$/);
      if (engine === 'jspi') {
        await page.screenshot({ path: path.join(SCREENSHOT_DIR, 'ringtest-failure.png'), fullPage: true });
      }
      await page.close();
    });

    test('a pasted block of lines answers the prompts one by one', async () => {
      const page = await openProgram(browser, server.url, 'ringtest', { jspi: engine === 'jspi' });
      await paste(page, '0.3\n0.4\n\n');
      assert.equal(await endOf(page), RING_INSIDE);
      await page.close();
    });

    test('run again: a fresh instance on a clean console', async () => {
      const page = await openProgram(browser, server.url, 'ringtest', { jspi: engine === 'jspi' });
      assert.equal(await page.isVisible('#answer'), true);
      await typeKeys(page, ['abc', 'Enter']);
      await endOf(page);
      assert.equal(await page.isDisabled('#run-again'), false);
      assert.equal(await page.isVisible('#answer'), false); // nothing reads the keys now
      await page.click('#run-again');
      await waitForScreen(page, promptAlone('ringtest', 'x'));
      assert.equal(await page.isDisabled('#run-again'), true);
      assert.equal(await page.isVisible('#answer'), true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
      await typeKeys(page, ['0.3', 'Enter', '0.4', 'Enter', 'Enter']);
      assert.equal(await endOf(page), RING_INSIDE);
      assert.equal(await page.textContent('#status'), 'Exit status 0');
      await page.close();
    });
  });
}

describe('line editing with the programs', () => {
  test('Backspace takes characters back from the answer', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    // Without the edits the answers would be 0.93 and 0.44: outside the ring.
    await typeKeys(page, ['0.9', 'Backspace', '3', 'Enter', '0.44', 'Backspace', 'Enter', 'Enter']);
    assert.equal(await endOf(page), RING_INSIDE);
    await page.close();
  });

  test('Ctrl-D on an empty line is end of input: the program takes no answer and ends', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await typeKeys(page, ['Control+D']);
    // As with no input at all.
    assert.equal(await endOf(page), onThePage(fromCp866(find('ringtest', 'no input at all').out), '[exit status 0]'));
    await page.close();
  });

  test('Ctrl-Z puts the byte 0x1A, end of input for the programs', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await typeKeys(page, ['0.3', 'Enter', 'Control+Z', 'Enter']);
    // y is taken as 0, and the closing pause finds end of input at once.
    assert.equal(
      await endOf(page),
      onThePage(
        `${RING_X}0.3\n${RING_Y}^Z\n\r\n${shownText('ringtest', 'outside')}${shownText('ringtest', 'signoff')}`,
        '[exit status 0]',
      ),
    );
    await page.close();
  });

  test('Ctrl-C stops the program; it can be run again', async () => {
    const page = await openProgram(browser, server.url, 'primetest');
    await typeKeys(page, ['12', 'Control+C']);
    assert.equal(await endOf(page), onThePage(`${shownText('primetest', 'x')}12^C`, '[stopped by Ctrl-C]'));
    assert.equal(await page.textContent('#status'), 'Stopped by Ctrl-C');
    await page.click('#run-again');
    await waitForScreen(page, promptAlone('primetest', 'x'));
    await page.close();
  });

  test('the picker switches programs in the page, and the address follows', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await typeKeys(page, ['0.5']); // left waiting: switching gives the run up
    await page.click('a[data-program="primetest"]');
    assert.match(page.url(), /\?program=primetest$/);
    await waitForScreen(page, promptAlone('primetest', 'x'));
    assert.equal(await page.textContent('#program-line'), 'tells whether a number is prime');
    await typeKeys(page, ['91', 'Enter', 'Enter']);
    assert.equal(await endOf(page), caseOnThePage(find('primetest', '91')));
    await page.goBack();
    await waitForScreen(page, promptAlone('ringtest', 'x'));
    await page.close();
  });

  test('Ctrl-V pastes the clipboard; Ctrl-C with text selected copies and leaves the program be', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.evaluate(() => navigator.clipboard.writeText('0.3\n'));
    await typeKeys(page, ['Control+V']);
    await waitForScreen(page, /y=$/);
    // Select the start of the first line with the mouse and copy it.
    const box = await page.locator('#log').boundingBox();
    const y = box.y + 8;
    await page.mouse.move(box.x + 1, y);
    await page.mouse.down();
    await page.mouse.move(box.x + 200, y, { steps: 5 });
    await page.mouse.up();
    await typeKeys(page, ['Control+C']);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.length > 5 && RING_X.startsWith(copied), copied);
    assert.equal(await page.textContent('#status'), 'Waiting for an answer: type it and press Enter');
    await page.locator('#answer').focus();
    await typeKeys(page, ['0.4', 'Enter', 'Enter']);
    assert.equal(await endOf(page), RING_INSIDE);
    await page.close();
  });

  test('a host that sends the modules with another type still serves the page', async () => {
    const page = await browser.newPage();
    await page.route('**/*.wasm', async (route) => {
      const response = await route.fetch();
      await route.fulfill({
        response,
        headers: { ...response.headers(), 'content-type': 'application/octet-stream' },
      });
    });
    await page.goto(`${server.url}?program=ringtest`);
    await waitForScreen(page, /x=$/);
    await typeKeys(page, ['0.3', 'Enter', '0.4', 'Enter', 'Enter']);
    assert.equal(await waitForEnd(page), RING_INSIDE);
    await page.close();
  });

  test('without a program the page shows the picker alone', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    const names = await page.$$eval('#picker a', (links) => links.map((a) => a.textContent));
    assert.deepEqual(names, PROGRAMS);
    assert.equal(await page.isHidden('#session'), true);
    await page.close();
  });
});

describe('the bytes a program reads, through the probe', () => {
  // The probe prints each read as "[N] hex bytes" and reads at most 8 bytes.
  const START = ['filetypes 2 2 2', 'argv probe.wasm', 'other import errno 52', 'EЖ', ''];

  for (const jspi of [true, false]) {
    test(`typed keys as UTF-8 bytes, Ctrl-Z, Ctrl-D mid-line, keys that are no text (${jspi ? 'JSPI' : 'Asyncify'})`, async () => {
      const page = await openProgram(browser, server.url, 'probe', { jspi });
      await typeKeys(page, ['жx', 'Backspace', 'ArrowLeft', 'Escape', 'Enter']);
      await typeKeys(page, ['a', 'Control+Z', 'Enter']);
      await paste(page, 'b\tc\n'); // Tab leaves the field; a pasted one stays in the line
      await typeKeys(page, ['12', 'Control+D']);
      await typeKeys(page, ['Control+D', 'Control+D']);
      const screen = await endOf(page);
      assert.equal(
        screen,
        [
          ...START,
          '> ж',
          '[3] d0 b6 0a',
          '> a^Z',
          '[3] 61 1a 0a',
          '> b^Ic',
          '[4] 62 09 63 0a',
          '> 12[2] 31 32',
          '[eof]',
          '> [eof]',
          '[exit status 0]',
        ].join('\n'),
      );
      // The probe's stray standard error write is marked; its own "Ж" is not.
      // (Its other standard error writes are line ends alone.)
      const marked = await page.$$eval('#log .err', (spans) => spans.map((s) => s.textContent));
      assert.deepEqual(marked.filter((t) => t.trim() !== ''), ['E']);
      await page.close();
    });
  }

  test('a long line reaches the program in pieces no larger than its reads', async () => {
    const page = await openProgram(browser, server.url, 'probe');
    await paste(page, 'abcdefghijkl\nexit 7\n');
    const rows = (await endOf(page)).split('\n');
    assert.deepEqual(rows.slice(START.length), [
      '> abcdefghijkl',
      '[8] 61 62 63 64 65 66 67 68',
      '[5] 69 6a 6b 6c 0a',
      '> exit 7',
      '[7] 65 78 69 74 20 37 0a',
      '[exit status 7]',
    ]);
    assert.equal(await page.textContent('#status'), 'Exit status 7');
    await page.close();
  });

  for (const jspi of [true, false]) {
    test(`a trap ends the run with its cause shown (${jspi ? 'JSPI' : 'Asyncify'})`, async () => {
      const page = await openProgram(browser, server.url, 'probe', { jspi });
      await typeKeys(page, ['trap', 'Enter']);
      const rows = (await waitForEnd(page)).split('\n');
      assert.deepEqual(rows.slice(-2), ['[5] 74 72 61 70 0a', '[stopped: trap: unreachable]']);
      assert.equal(await page.textContent('#status'), 'Stopped: trap: unreachable');
      assert.equal(await page.isDisabled('#run-again'), false);
      await page.close();
    });
  }

  test('a program that is not there: one sentence in place of the console names the programs that are', async () => {
    const page = await browser.newPage();
    await page.goto(`${server.url}?program=nosuchprogram`);
    await waitForState(page, ['failed']);
    const names = `${PROGRAMS.slice(0, -1).join(', ')} and ${PROGRAMS[PROGRAMS.length - 1]}`;
    assert.equal(await page.textContent('#unavailable'), `There is no program “nosuchprogram” here. The programs are ${names}.`);
    assert.equal(await page.isVisible('#unavailable'), true);
    assert.equal(await page.isVisible('#console'), false);
    // Nothing to run again, and no heading that names what is not there.
    assert.equal(await page.isVisible('#run-again'), false);
    assert.equal(await page.isVisible('#program-title'), false);
    assert.equal(await page.textContent('#status'), '');
    assert.equal(await page.title(), 'Console number exercises');
    await page.close();
  });

  test("a program whose module the site lacks: the sentence names the file and says what to do", async () => {
    const dir = siteWithProbe();
    for (const file of ['piecewise.wasm', 'piecewise.asyncify.wasm']) fs.rmSync(path.join(dir, 'bin', file));
    const lacking = await serve(dir);
    try {
      for (const [locale, words] of [
        ['en-US', /^piecewise cannot run: the site's folder has no file bin\/piecewise(\.asyncify)?\.wasm\. Put the whole site back .* and reload the page\.$/],
        ['ru-RU', /^piecewise не может работать: в папке сайта нет файла bin\/piecewise(\.asyncify)?\.wasm\. Верните сайт целиком .* и обновите страницу\.$/],
      ]) {
        const page = await browser.newPage({ locale });
        await page.goto(`${lacking.url}?program=piecewise`);
        await waitForState(page, ['failed']);
        assert.match(await page.textContent('#unavailable'), words);
        assert.equal(await page.isVisible('#program-title'), true);
        assert.equal(await page.isVisible('#console'), false);
        await page.close();
      }
    } finally {
      await lacking.stop();
    }
  });
});
