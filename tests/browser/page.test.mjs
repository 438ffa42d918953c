// The page in Chromium: each program's dialogue typed into the terminal and
// the screen read from the DOM rows, with JavaScript Promise Integration and
// with the Asyncify build; the failure report; the line editing a person
// uses (Backspace, paste, Ctrl-D, Ctrl-Z, Ctrl-C); running again and
// switching programs. Takes the site from SITE_DIR (scripts/build-site) and
// keeps a screenshot of each program in SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  PROGRAMS,
  SCREENSHOT_DIR,
  launch,
  openProgram,
  paste,
  screenText,
  serve,
  siteWithProbe,
  typeKeys,
  waitForEnd,
  waitForScreen,
} from './support.mjs';

const RING_PROMPTS = {
  x: 'Введите значение абсциссы точки А x=',
  y: 'Введите значение ординаты точки А y=',
};
const SIGN_OFF = 'Работу выполнила Ардовина А.А.';

// The screen after each program's dialogue, as a person reads it: the
// answers echoed after the prompts, the Enter that ends the run echoed as
// an empty row, the exit status below.
const DIALOGUES = [
  {
    program: 'typeshow',
    keys: ['200', 'Enter', '-5', 'Enter', '10000000000', 'Enter', '1.5', 'Enter', '2.5', 'Enter', '3', 'Enter', 'Enter'],
    screen: [
      'введите значение в переменную a из диапазона типа byte=200',
      'введите значение в переменную b из диапазона типа integer=-5',
      'введите значение в переменную c из диапазона типа int64=10000000000',
      '',
      'Вывод целых чисел в формате хрянения в памяти',
      'a=200 b=-5 c=10000000000',
      '',
      'введите значение в переменную x типа real=1.5',
      'введите значение в переменную y из диапазона типа extended=2.5',
      'введите значение в переменную z из диапазона типа comp=3',
      '',
      'Вывод вещественных чисел в формате хранения в памяти',
      'x= 1.50000000000000E+0000 y= 2.50000000000000E+0000 z= 3.00000000000000E+0000',
      '',
      'Вывод вещественных чисел с заданной точностью',
      'x=1.500 y=2.500 z=3.000',
      SIGN_OFF,
      '',
      '[exit status 0]',
    ],
  },
  {
    program: 'ringtest',
    keys: ['0.3', 'Enter', '0.4', 'Enter', 'Enter'],
    screen: [
      `${RING_PROMPTS.x}0.3`,
      `${RING_PROMPTS.y}0.4`,
      '',
      'Точка А лежит в заштрихованной области',
      SIGN_OFF,
      '',
      '[exit status 0]',
    ],
  },
  {
    program: 'piecewise',
    keys: ['1', 'Enter', 'Enter'],
    screen: ['Введите значение переменной x=1', '', 'y=6.78', '', '[exit status 0]'],
  },
  {
    program: 'abstable',
    keys: ['Enter'],
    screen: [
      '',
      '  X    |    Y',
      '_______________',
      '',
      '-10.0   |   7.00',
      '-8.0   |   5.00',
      '-6.0   |   3.00',
      '-4.0   |   1.00',
      '-2.0   |   1.00',
      ' 0.0   |   3.00',
      ' 2.0   |   5.00',
      ' 4.0   |   7.00',
      ' 6.0   |   9.00',
      ' 8.0   |  11.00',
      '10.0   |  13.00',
      '',
      SIGN_OFF,
      '',
      '[exit status 0]',
    ],
  },
  {
    program: 'primetest',
    keys: ['97', 'Enter', 'Enter'],
    screen: ['Введите значение X= 97', '', 'число X - простое', '', '[exit status 0]'],
  },
];

const RING_INSIDE = DIALOGUES[1].screen.join('\n');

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

test('the dialogues cover every program of programs.txt', () => {
  assert.deepEqual(DIALOGUES.map((d) => d.program).sort(), [...PROGRAMS].sort());
});

for (const engine of ['jspi', 'asyncify']) {
  describe(`with ${engine === 'jspi' ? 'JavaScript Promise Integration' : 'the Asyncify build'}`, () => {
    for (const { program, keys, screen } of DIALOGUES) {
      test(`${program}: the dialogue on the screen, exit status 0`, async () => {
        const page = await openProgram(browser, server.url, program, { jspi: engine === 'jspi' });
        assert.equal(await page.getAttribute('html', 'data-engine'), engine);
        await typeKeys(page, keys);
        assert.equal(await endOf(page), screen.join('\n'));
        assert.equal(await page.textContent('#status'), 'Exit status 0');
        assert.equal(await page.textContent('#program-title'), program);
        if (engine === 'jspi') {
          await page.screenshot({ path: path.join(SCREENSHOT_DIR, `${program}.png`), fullPage: true });
        }
        await page.close();
      });
    }

    test('ringtest: "abc" stops it with the report on standard error in red, exit status 1', async () => {
      const page = await openProgram(browser, server.url, 'ringtest', { jspi: engine === 'jspi' });
      await typeKeys(page, ['abc', 'Enter']);
      const rows = (await endOf(page)).split('\n');
      assert.equal(rows.length, 5);
      assert.equal(rows[0], `${RING_PROMPTS.x}abc`);
      assert.match(rows[1], /^Exception EInOutError in module ringtest\.wasm at [0-9A-F]{8}\.$/);
      assert.equal(rows[2], 'Invalid numeric input.');
      assert.equal(rows[3], '');
      assert.equal(rows[4], '[exit status 1]');
      assert.equal(await page.textContent('#status'), 'Exit status 1');
      // The report's text is drawn in red (palette colour 1, or 9, its
      // bright form, which xterm.js uses for bold text); the dialogue is not.
      const red = await page.$$eval('.xterm-rows > div', (divs) =>
        divs.slice(0, 3).map((row) => {
          const spans = [...row.querySelectorAll('span')].filter((s) => s.textContent.trim() !== '');
          return spans.length > 0 && spans.every((s) => /\bxterm-fg-(1|9)\b/.test(s.className));
        }),
      );
      assert.deepEqual(red, [false, true, true]);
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

    test('run again: a fresh instance on a clean screen', async () => {
      const page = await openProgram(browser, server.url, 'ringtest', { jspi: engine === 'jspi' });
      const cursors = () => page.$$eval('.xterm-rows .xterm-cursor', (cells) => cells.length);
      assert.equal(await cursors(), 1);
      await typeKeys(page, ['abc', 'Enter']);
      await endOf(page);
      assert.equal(await page.isDisabled('#run-again'), false);
      assert.equal(await cursors(), 0); // nothing reads the keys now
      await page.click('#run-again');
      await waitForScreen(page, /^Введите значение абсциссы точки А x=$/);
      assert.equal(await page.isDisabled('#run-again'), true);
      await page.waitForFunction(() => document.querySelectorAll('.xterm-rows .xterm-cursor').length === 1);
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
    assert.equal(
      await endOf(page),
      [`${RING_PROMPTS.x}${RING_PROMPTS.y}`, 'Точка А не лежит в заштрихованной области', SIGN_OFF, '[exit status 0]'].join('\n'),
    );
    await page.close();
  });

  test('Ctrl-Z puts the byte 0x1A, end of input for the programs', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await typeKeys(page, ['0.3', 'Enter', 'Control+Z', 'Enter']);
    // y is taken as 0, and the closing pause finds end of input at once.
    assert.equal(
      await endOf(page),
      [
        `${RING_PROMPTS.x}0.3`,
        `${RING_PROMPTS.y}^Z`,
        '',
        'Точка А не лежит в заштрихованной области',
        SIGN_OFF,
        '[exit status 0]',
      ].join('\n'),
    );
    await page.close();
  });

  test('Ctrl-C stops the program; it can be run again', async () => {
    const page = await openProgram(browser, server.url, 'primetest');
    await typeKeys(page, ['12', 'Control+C']);
    assert.equal(await endOf(page), 'Введите значение X= 12^C\n[stopped by Ctrl-C]');
    assert.equal(await page.textContent('#status'), 'Stopped by Ctrl-C');
    await page.click('#run-again');
    await waitForScreen(page, /^Введите значение X=$/);
    await page.close();
  });

  test('the picker switches programs in the page, and the address follows', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await typeKeys(page, ['0.5']); // left waiting: switching gives the run up
    await page.click('a[data-program="primetest"]');
    assert.match(page.url(), /\?program=primetest$/);
    await waitForScreen(page, /^Введите значение X=$/);
    assert.equal(await page.textContent('#program-line'), 'tells whether a number is prime');
    await typeKeys(page, ['91', 'Enter', 'Enter']);
    assert.equal(await endOf(page), 'Введите значение X= 91\n\nчисло X - не простое\n\n[exit status 0]');
    await page.goBack();
    await waitForScreen(page, /^Введите значение абсциссы точки А x=$/);
    await page.close();
  });

  test('Ctrl-V pastes the clipboard; Ctrl-C with text selected copies and leaves the program be', async () => {
    const page = await openProgram(browser, server.url, 'ringtest');
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.evaluate(() => navigator.clipboard.writeText('0.3\n'));
    await typeKeys(page, ['Control+V']);
    await waitForScreen(page, /y=$/);
    // Select the first row with the mouse and copy it.
    const row = page.locator('.xterm-rows > div').first();
    const box = await row.boundingBox();
    await page.mouse.move(box.x + 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 200, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    await typeKeys(page, ['Control+C']);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.length > 5 && RING_PROMPTS.x.startsWith(copied), copied);
    await page.locator('.xterm-helper-textarea').focus();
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
      await typeKeys(page, ['a', 'Control+Z', 'Tab', 'Enter']);
      await typeKeys(page, ['12', 'Control+D']);
      await typeKeys(page, ['Control+D', 'Control+D']);
      const screen = await endOf(page);
      assert.equal(
        screen,
        [
          ...START,
          '> ж',
          '[3] d0 b6 0a',
          '> a^Z^I',
          '[4] 61 1a 09 0a',
          '> 12[2] 31 32',
          '[eof]',
          '> [eof]',
          '[exit status 0]',
        ].join('\n'),
      );
      // The probe's stray standard error write is red; its own "Ж" is not.
      const stderrSpans = await page.$$eval('.xterm-rows > div:nth-child(4) span', (spans) =>
        spans.map((s) => [s.textContent, /\bxterm-fg-(1|9)\b/.test(s.className)]),
      );
      assert.deepEqual(stderrSpans, [['E', true], ['Ж', false]]);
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

  test('a module that is not there: the status names the failure', async () => {
    const page = await browser.newPage();
    await page.goto(`${server.url}?program=nosuchprogram`);
    await page.waitForFunction(() => document.getElementById('session').dataset.state === 'failed');
    assert.match(await page.textContent('#status'), /^Stopped: bin\/nosuchprogram\.wasm: 404/);
    await page.close();
  });
});
