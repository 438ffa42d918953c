// The picture of each run, in Chromium: a table of dialogues typed into the
// page and what the picture's description must say (its numbers, the
// program's verdict or value), which marks it must carry, and where there
// must be none. Each picture is kept as a screenshot at desktop and phone
// widths in SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { find } from '../transcripts/transcripts.mjs';
import { ROOT, SCREENSHOT_DIR, SITE_DIR, launch, openProgram, serve, typeAnswers, waitForEnd } from './support.mjs';

// The narrowest phone the page is made for.
const PHONE = { viewport: { width: 320, height: 640 }, isMobile: true, hasTouch: true };

// [name, program, answers, the description's words (a RegExp) or null for
//  no picture, marks the picture must hold, marks it must not]
const CASES = [
  ['ring-inside', 'ringtest', ['0.3', '0.4', ''], /^Point A \(0\.3, 0\.4\) lies inside the ring/, ['.point-inside'], ['.edge-arrow']],
  ['ring-outside', 'ringtest', ['2', '-1.5', ''], /^Point A \(2, -1\.5\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow'], ['.point-inside']],
  ['ring-inner-circle', 'ringtest', ['0.5', '0', ''], /^Point A \(0\.5, 0\) lies outside the ring.*open bounds/, ['.point-outside'], ['.edge-arrow']],
  ['ring-far', 'ringtest', ['1e6', '0', ''], /^Point A \(1e6, 0\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow'], ['.point']],
  ['ring-abc', 'ringtest', find('ringtest', 'x not a number').answers, null, [], []],
  ['piecewise-1', 'piecewise', ['1', ''], /The program's point: x = 1, y = 6\.78\./, ['.point', '.curve', '.pole', '.jump'], ['.fault-line']],
  ['piecewise-jump', 'piecewise', ['-2', ''], /The program's point: x = -2, y = -10\.83\./, ['.point'], ['.fault-line']],
  ['piecewise-below-jump', 'piecewise', ['-2.0001', ''], /The program's point: x = -2\.0001, y = -6\.50\./, ['.point'], ['.fault-line']],
  ['piecewise-pole', 'piecewise', find('piecewise', 'the pole at -2.5').answers, /At x = -2\.5 the program stopped with EZeroDivide, and printed no y\./, ['.fault-line', '.fault-label'], ['.point']],
  ['abstable', 'abstable', [''], /^The table's 11 points, from \(-10\.0, 7\.00\) to \(10\.0, 13\.00\), lie on the V of y = \|x \+ 3\|/, ['.curve', '.point'], []],
  ['typeshow-300', 'typeshow', find('typeshow', '300 wraps in a byte').answers, /byte a = 44 in 1 byte \(2C\); integer b = 0 in 4 bytes \(00 00 00 00\).*extended y = 0\.00000000000000E\+0000 in 10 bytes: sign 0, exponent, 15 bits 0…0, integer bit 0.*comp z = -2\.00000000000000E\+0000 in 8 bytes \(FE FF FF FF FF FF FF FF\)/, ['.cell'], []],
];

let browser;
let server;

before(async () => {
  server = await serve(SITE_DIR);
  browser = await launch();
  fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The picture the page shows once the run has drawn it: { title, desc,
// has(selector) } or null when it shows none.
async function pictureOf(page) {
  await page.waitForFunction(() => document.getElementById('session').dataset.picture !== undefined);
  if ((await page.getAttribute('#session', 'data-picture')) === 'none') {
    assert.equal(await page.isVisible('#picture'), false);
    return null;
  }
  assert.equal(await page.isVisible('#picture svg'), true);
  return {
    title: await page.textContent('#picture svg > title'),
    desc: await page.textContent('#picture svg > desc'),
    has: async (selector) => (await page.$$(`#picture svg ${selector}`)).length > 0,
  };
}

describe('the picture of a run, drawn from its dialogue', () => {
  for (const [name, program, answers, words, marks, without] of CASES) {
    test(`${name}: ${program} ${JSON.stringify(answers)}`, async () => {
      for (const [width, options] of [
        ['desktop', {}],
        ['phone', PHONE],
      ]) {
        const page = await openProgram(browser, server.url, program, options);
        assert.equal(await page.isVisible('#picture'), false); // none while the program runs
        await typeAnswers(page, answers);
        await waitForEnd(page);
        const picture = await pictureOf(page);
        if (words === null) {
          assert.equal(picture, null);
        } else {
          assert.ok(picture, 'no picture');
          assert.match(picture.title, new RegExp(`^${program}: `));
          assert.match(picture.desc, words);
          for (const mark of marks) assert.ok(await picture.has(mark), `no ${mark}`);
          for (const mark of without) assert.ok(!(await picture.has(mark)), `a ${mark}`);
          // It fits the screen: nothing of it sticks out at the sides.
          const overflow = await page.$eval('#picture svg', (svg) => {
            const box = svg.getBoundingClientRect();
            return box.left < 0 || box.right > document.documentElement.clientWidth;
          });
          assert.equal(overflow, false);
        }
        assert.deepEqual(page.errors, []);
        await page.screenshot({ path: path.join(SCREENSHOT_DIR, `picture-${name}-${width}.png`), fullPage: true });
        await page.close();
      }
    });
  }

  test('Run again takes the picture away until the new run has ended; a Russian page describes it in Russian', async () => {
    const page = await openProgram(browser, server.url, 'ringtest', { locale: 'ru-RU' });
    await typeAnswers(page, ['0.3', '0.4', '']);
    await waitForEnd(page);
    assert.match((await pictureOf(page)).desc, /^Точка A \(0\.3, 0\.4\) лежит в кольце/);
    await page.click('#run-again');
    await page.waitForFunction(() => document.getElementById('session').dataset.state === 'reading');
    assert.equal(await page.isVisible('#picture'), false);
    await typeAnswers(page, ['abc']);
    await waitForEnd(page);
    assert.equal(await pictureOf(page), null);
    await page.close();
  });

  test("a picture follows the page's dark scheme, prints black, and axe-core finds no serious fault in it", async () => {
    const colours = {};
    for (const scheme of ['light', 'dark']) {
      const page = await openProgram(browser, server.url, 'ringtest', { colorScheme: scheme });
      await typeAnswers(page, ['0.3', '0.4', '']);
      await waitForEnd(page);
      await pictureOf(page);
      // The lightness of the picture's lines and text (its currentColor).
      colours[scheme] = await page.$eval('#picture svg', (svg) => {
        const [r, g, b] = getComputedStyle(svg).color.match(/\d+/g).map(Number);
        return (r + g + b) / 3;
      });
      if (scheme === 'dark') {
        // On paper, black on white whatever the scheme.
        await page.emulateMedia({ media: 'print' });
        assert.equal(await page.$eval('#picture svg', (svg) => getComputedStyle(svg).color), 'rgb(0, 0, 0)');
        await page.emulateMedia({ media: 'screen' });
        await page.addScriptTag({ path: path.join(ROOT, 'web/node_modules/axe-core/axe.min.js') });
        const found = await page.evaluate(async () => (await globalThis.axe.run(document, { resultTypes: ['violations'] })).violations);
        assert.deepEqual(found.filter((v) => v.impact === 'serious' || v.impact === 'critical').map((v) => v.id), []);
      }
      await page.close();
    }
    assert.ok(colours.light < 100 && colours.dark > 155, JSON.stringify(colours));
  });
});
