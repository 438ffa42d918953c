// The page on what learners hold: a phone's touch keyboard at phone widths
// (nothing cut off, nothing scrolled sideways), a keyboard alone (Tab, the
// focus when a run ends, no key acting outside a run), editing over emoji
// and Cyrillic, the page's words in English and Russian, pages that cannot
// run, and axe-core's accessibility rules. Takes the site from SITE_DIR and
// keeps phone screenshots in SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { ALL_WORDS } from '../../web/words.js';
import { find, fromCp866, load, text } from './transcripts.mjs';
import {
  ROOT,
  SCREENSHOT_DIR,
  SITE_DIR,
  caseOnThePage,
  onThePage,
  openProgram,
  screenText,
  siteInChromium,
  typeKeys,
  waitForEnd,
  waitForScreen,
  waitForState,
  withoutLocation,
} from './support.mjs';

const TRANSCRIPTS = load();
const RING_INSIDE = find('ringtest', 'inside: 0.25 only in real arithmetic');
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const SMALL_PHONE = { ...PHONE, viewport: { width: 320, height: 640 } };

const site = siteInChromium();
before(() => fs.mkdirSync(SCREENSHOT_DIR, { recursive: true }));

// Commits text as a phone's touch keyboard does: a composition that grows
// as it is typed, then the committed text; Enter is the keyboard's key.
async function touchType(page, answer, { enter = true } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const chars = Array.from(answer);
  for (let i = 1; i <= chars.length; i++) {
    const composing = chars.slice(0, i).join('');
    await cdp.send('Input.imeSetComposition', {
      text: composing,
      selectionStart: composing.length,
      selectionEnd: composing.length,
    });
  }
  if (answer !== '') await cdp.send('Input.insertText', { text: answer });
  await cdp.detach();
  if (enter) await page.keyboard.press('Enter');
}

// What sticks out of the screen at its sides, or scrolls sideways: a list
// of faults, empty when everything fits.
function sidewaysFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const width = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > width) faults.push(`page ${document.documentElement.scrollWidth} > ${width}`);
    if (window.scrollX !== 0) faults.push(`scrolled sideways by ${window.scrollX}`);
    for (const element of document.querySelectorAll('#session, #session *')) {
      if (element.closest('[hidden]') || element.classList.contains('visually-hidden')) continue;
      const box = element.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      if (box.left < -0.5 || box.right > width + 0.5) {
        faults.push(`${element.tagName}#${element.id}.${element.className} ${box.left}..${box.right}`);
      }
      if (element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'visible') {
        faults.push(`${element.tagName}#${element.id} scrolls inside`);
      }
    }
    return faults;
  });
}

describe('on a phone, answers from a touch keyboard', () => {
  // The first typed case of each program, and typeshow's at 320 px too.
  const runs = [...new Set(TRANSCRIPTS.filter((t) => t.typed).map((t) => t.program))].map((program) => [
    TRANSCRIPTS.find((t) => t.typed && t.program === program),
    PHONE,
  ]);
  runs.push([TRANSCRIPTS.find((t) => t.typed && t.program === 'typeshow'), SMALL_PHONE]);

  for (const [t, device] of runs) {
    const width = device.viewport.width;
    test(`${t.program} at ${width} px: "${t.name}", nothing cut off or scrolled sideways`, async () => {
      const page = await openProgram(site.browser, site.server.url, t.program, device);
      // The console is in view when the program starts, with the way back
      // to the picker.
      const top = await page.$eval('#session', (s) => s.getBoundingClientRect().top);
      assert.ok(top >= 0 && top < device.viewport.height / 2, `the session starts at ${top}`);
      assert.equal(await page.locator('.to-picker').isVisible(), true);
      const attributes = await page.$eval('#answer', (field) =>
        ['autocorrect', 'autocapitalize', 'spellcheck', 'autocomplete', 'enterkeyhint', 'type'].map((name) => field.getAttribute(name)),
      );
      assert.deepEqual(attributes, ['off', 'off', 'false', 'off', 'enter', 'text']);
      for (const answer of t.answers) {
        assert.deepEqual(await sidewaysFaults(page), []);
        await touchType(page, answer);
        await waitForState(page, ['reading', 'exited']);
      }
      assert.equal(withoutLocation(await waitForEnd(page)), caseOnThePage(t));
      assert.deepEqual(await sidewaysFaults(page), []);
      assert.deepEqual(page.errors, []);
      await page.screenshot({ path: path.join(SCREENSHOT_DIR, `phone-${width}-${t.program}.png`), fullPage: true });
      await page.close();
    });
  }

  test('the way back to the picker is one tap', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest', PHONE);
    await page.tap('.to-picker');
    await page.waitForFunction(() => {
      const box = document.getElementById('picker').getBoundingClientRect();
      return box.top >= -1 && box.top < window.innerHeight / 2;
    });
    await page.close();
  });
});

describe('on a phone, the row of keys a touch keyboard lacks', () => {
  const KEY_ORDER = ['end', 'sub', 'stop', 'minus', 'point', 'exponent', 'letters'];
  const WORD_OF = {
    end: 'touchEnd',
    sub: 'touchSub',
    stop: 'touchStop',
    minus: 'touchMinus',
    point: 'touchPoint',
    exponent: 'touchExponent',
    letters: 'touchLetters',
  };
  const names = (lang) => KEY_ORDER.map((key) => ALL_WORDS[lang][WORD_OF[key]]);
  const tapKey = (page, key) => page.tap(`#touch-keys button[data-key="${key}"]`);
  // The row as the page shows it: visible or not, each key's name and
  // type, where it stands against the console, and the key help shown.
  const rowOf = (page) =>
    page.evaluate(() => {
      const row = document.getElementById('touch-keys');
      const seen = (e) => e.checkVisibility();
      return {
        visible: seen(row),
        label: row.getAttribute('aria-label'),
        keys: [...row.querySelectorAll('button')].map((b) => [b.dataset.key, b.getAttribute('aria-label'), b.type]),
        belowConsole: row.getBoundingClientRect().top >= document.getElementById('console').getBoundingClientRect().bottom,
        help: [...document.querySelectorAll('.keys')].filter(seen).map((p) => p.textContent),
      };
    });

  for (const [device, options] of [
    ['390 px, English', { ...PHONE, locale: 'en-US' }],
    ['320 px, Russian', { ...SMALL_PHONE, locale: 'ru-RU' }],
  ]) {
    test(`${device}: the row shows while a program runs, its keys named in the page's language, and hides at its end`, async () => {
      const page = await openProgram(site.browser, site.server.url, 'ringtest', options);
      const [lang, other] = options.locale === 'ru-RU' ? ['ru', 'en'] : ['en', 'ru'];
      let row = await rowOf(page);
      assert.equal(row.visible, true);
      assert.equal(row.label, ALL_WORDS[lang].touchRow);
      assert.deepEqual(
        row.keys,
        KEY_ORDER.map((key, i) => [key, names(lang)[i], 'button']),
      );
      assert.equal(row.belowConsole, true);
      assert.equal(row.help.length, 1);
      assert.doesNotMatch(row.help[0], /Ctrl/);
      assert.match(row.help[0], lang === 'en' ? /“end”.*“stop”.*“abc”/s : /«конец».*«стоп».*«абв»/s);
      assert.deepEqual(await sidewaysFaults(page), []);
      // The other language, picked on the page, names the keys too.
      await page.tap(`button[data-choose="${other}"]`);
      row = await rowOf(page);
      assert.deepEqual(
        row.keys.map(([, name]) => name),
        names(other),
      );
      assert.equal(row.label, ALL_WORDS[other].touchRow);
      // The screen as it is (a full-page screenshot lays the page out for
      // a fine pointer, without the row).
      await page.$eval('#touch-keys', (row) => row.scrollIntoView({ block: 'end' }));
      await page.screenshot({ path: path.join(SCREENSHOT_DIR, `phone-${options.viewport.width}-touch-keys.png`) });
      await touchType(page, '0.3');
      await touchType(page, '0.4');
      await waitForScreen(page, /лежит в заштрихованной области\n.*$/);
      assert.equal((await rowOf(page)).visible, true); // the closing pause
      await touchType(page, '');
      assert.equal(await waitForEnd(page), caseOnThePage(RING_INSIDE).replace('[exit status 0]', ALL_WORDS[other].exitedLine(0)));
      assert.equal((await rowOf(page)).visible, false);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('end of input at the first prompt: the program runs to its end as with no input at all', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest', PHONE);
    await tapKey(page, 'end');
    const noInput = find('ringtest', 'no input at all');
    assert.equal(await waitForEnd(page), onThePage(fromCp866(noInput.out), '[exit status 0]'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('−, ., e and 0x1A are typed at the caret, the focus staying in the field', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest', PHONE);
    const cases = [
      // [keys tapped or committed in turn, the field's text]
      [['minus', '1', 'point', '5', 'exponent', '3'], '-1.5e3'],
      [['2', 'sub', '5'], '2\u241a5'],
    ];
    for (const [steps, value] of cases) {
      for (const step of steps) {
        if (KEY_ORDER.includes(step)) await tapKey(page, step);
        else await touchType(page, step, { enter: false });
        assert.equal(await page.evaluate(() => document.activeElement.id), 'answer', `after ${step}`);
      }
      assert.equal(await page.inputValue('#answer'), value);
      await page.fill('#answer', '');
    }
    // At the caret, not at the end: a point put between 1 and 5.
    await touchType(page, '15', { enter: false });
    await page.$eval('#answer', (field) => field.setSelectionRange(1, 1));
    await tapKey(page, 'point');
    assert.equal(await page.inputValue('#answer'), '1.5');
    await page.fill('#answer', '');
    // -1.5e3 committed is the answer to x: far outside the ring.
    for (const step of ['minus', '1', 'point', '5', 'exponent', '3']) {
      if (KEY_ORDER.includes(step)) await tapKey(page, step);
      else await touchType(page, step, { enter: false });
    }
    await page.keyboard.press('Enter');
    await waitForScreen(page, /-1\.5e3\n[^\n]*$/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('stop stops the program, with the line typed so far', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest', PHONE);
    await touchType(page, '0.3', { enter: false });
    await tapKey(page, 'stop');
    const screen = await waitForEnd(page);
    assert.match(screen, /0\.3\^C\n\[stopped by Ctrl-C\]$/);
    assert.equal(await page.textContent('#status'), 'Stopped by Ctrl-C');
    assert.equal((await rowOf(page)).visible, false);
    await page.close();
  });

  test('an answer asks for a numeric keyboard; abc gives the letters back for that answer alone', async () => {
    const mode = (page) => page.$eval('#answer', (field) => [field.getAttribute('inputmode'), document.querySelector('[data-key="letters"]').getAttribute('aria-pressed')]);
    // Letters reach the program: abc stops ringtest with its report.
    let page = await openProgram(site.browser, site.server.url, 'ringtest', PHONE);
    assert.deepEqual(await mode(page), ['decimal', 'false']);
    await tapKey(page, 'letters');
    assert.deepEqual(await mode(page), ['text', 'true']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    await touchType(page, 'abc');
    const invalid = find('ringtest', 'x not a number');
    const screen = withoutLocation(await waitForEnd(page));
    assert.equal(screen, caseOnThePage(invalid));
    assert.match(screen, /Invalid numeric input/);
    await page.close();
    // The next answer has the numeric keyboard again; a second tap of abc
    // takes the letters back.
    page = await openProgram(site.browser, site.server.url, 'ringtest', PHONE);
    await tapKey(page, 'letters');
    await tapKey(page, 'letters');
    assert.deepEqual(await mode(page), ['decimal', 'false']);
    await tapKey(page, 'letters');
    await touchType(page, '0.3');
    await waitForScreen(page, /0\.3\n[^\n]*$/);
    assert.deepEqual(await mode(page), ['decimal', 'false']);
    await touchType(page, '0.4');
    // The closing pause leaves the field as it is.
    await waitForScreen(page, /лежит в заштрихованной области\n.*$/);
    assert.deepEqual(await mode(page), ['decimal', 'false']);
    await touchType(page, '');
    assert.equal(await waitForEnd(page), caseOnThePage(RING_INSIDE));
    await page.close();
  });

  test('on a desktop the row is hidden and the key help speaks of Ctrl keys', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    const row = await rowOf(page);
    assert.equal(row.visible, false);
    assert.equal(row.help.length, 1);
    assert.match(row.help[0], /Ctrl-D on an\s+empty line ends the input, Ctrl-Z/);
    assert.equal(await page.getAttribute('#answer', 'inputmode'), null);
    await page.close();
  });
});

describe('with a keyboard alone', () => {
  test('Tab leaves the console; at the end of a run the focus is on Run again, and Enter there runs again', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    await page.keyboard.type('0.3');
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'answer');
    assert.equal(await page.inputValue('#answer'), '0.3'); // no tab typed into the answer
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    await typeKeys(page, ['Enter', '0.4', 'Enter']);
    // The closing pause says that Enter ends the program.
    await waitForScreen(page, /лежит в заштрихованной области\n.*$/);
    assert.equal(await page.getAttribute('#answer', 'placeholder'), 'Enter ends the program');
    assert.equal(await page.textContent('#status'), 'The program waits for Enter, which ends it');
    await page.keyboard.press('Enter');
    assert.equal(await waitForEnd(page), caseOnThePage(RING_INSIDE));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'run-again');
    await page.keyboard.press('Enter');
    await waitForState(page, ['reading']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    await page.close();
  });

  test('no key does anything before a program has started or after it has ended', async () => {
    const page = await site.browser.newPage();
    // The module arrives only once keys have been pressed while it loads.
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    await page.route('**/bin/*.wasm', async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(`${site.server.url}?program=primetest`);
    await waitForState(page, ['loading']);
    await typeKeys(page, ['12', 'Enter', 'Control+C', 'Control+D']);
    release();
    const prompt = fromCp866(text('primetest', 'x')).trimEnd();
    assert.equal(await waitForScreen(page, /=$/), prompt);
    assert.equal(await page.inputValue('#answer'), '');
    await typeKeys(page, ['Control+C']);
    const ended = await waitForEnd(page);
    await page.click('h1'); // the focus away from Run again
    await typeKeys(page, ['7', 'Enter', 'Control+C', 'Control+D']);
    assert.equal(await screenText(page), ended);
    assert.equal(await page.textContent('#status'), 'Stopped by Ctrl-C');
    await page.close();
  });

  test('Backspace takes back an emoji, and a Cyrillic letter, whole', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    await typeKeys(page, ['0.3👍', 'Backspace', 'Enter', '0.4жё', 'Backspace', 'Backspace', 'Enter', 'Enter']);
    assert.equal(await waitForEnd(page), caseOnThePage(RING_INSIDE));
    await page.close();
  });
});

describe("the page's words in the browser's language", () => {
  const cases = [
    // [locale, heading, status while waiting, the console's last line]
    ['en-US', 'Console number exercises', 'Waiting for an answer: type it and press Enter', '[exit status 0]'],
    ['ru-RU', 'Консольные упражнения с числами', 'Программа ждёт ответа: введите его и нажмите Enter', '[код завершения 0]'],
  ];
  for (const [locale, heading, waiting, last] of cases) {
    test(`${locale}: the page speaks it; the dialogue stays the program's`, async () => {
      const page = await openProgram(site.browser, site.server.url, 'ringtest', { locale });
      assert.equal(await page.locator('h1').innerText(), heading);
      assert.equal(await page.textContent('#status'), waiting);
      assert.equal(await page.getAttribute('html', 'lang'), locale.slice(0, 2));
      await typeKeys(page, ['0.3', 'Enter', '0.4', 'Enter', 'Enter']);
      const screen = await waitForEnd(page);
      assert.equal(screen.split('\n').at(-1), last);
      assert.equal(screen.split('\n').slice(0, -1).join('\n'), caseOnThePage(RING_INSIDE).split('\n').slice(0, -1).join('\n'));
      assert.equal(await page.isVisible('text=Run again'), locale === 'en-US');
      await page.close();
    });
  }

  test('a language picked on the page is remembered', async () => {
    const context = await site.browser.newContext({ locale: 'ru-RU' });
    const page = await context.newPage();
    await page.goto(`${site.server.url}?program=primetest`);
    await waitForState(page, ['reading']);
    await page.click('button[data-choose="en"]');
    assert.equal(await page.locator('h1').innerText(), 'Console number exercises');
    assert.equal(await page.textContent('#status'), 'Waiting for an answer: type it and press Enter');
    assert.equal(await page.getAttribute('button[data-choose="en"]', 'aria-pressed'), 'true');
    await page.reload();
    await waitForState(page, ['reading']);
    assert.equal(await page.locator('h1').innerText(), 'Console number exercises');
    await context.close();
  });
});

describe('where the programs cannot run, one sentence says why', () => {
  test('a browser without WebAssembly', async () => {
    const page = await site.browser.newPage();
    await page.addInitScript(() => {
      delete globalThis.WebAssembly;
    });
    await page.goto(`${site.server.url}?program=ringtest`);
    await waitForState(page, ['failed']);
    assert.equal(await page.textContent('#unavailable'), 'This browser cannot run the programs: it has no WebAssembly.');
    assert.equal(await page.isVisible('#unavailable'), true);
    assert.equal(await page.isVisible('#console'), false);
    await page.close();
  });

});

describe('accessibility (axe-core)', () => {
  const AXE = path.join(ROOT, 'web/node_modules/axe-core/axe.min.js');

  // The serious and critical violations of axe-core's rules on the page as it is.
  async function violations(page) {
    await page.addScriptTag({ path: AXE });
    const found = await page.evaluate(async () => (await globalThis.axe.run(document, { resultTypes: ['violations'] })).violations);
    return found
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }

  for (const [device, options] of [
    ['desktop', {}],
    ['desktop, dark scheme', { colorScheme: 'dark' }],
    ['phone', PHONE],
    ['phone, Russian', { ...PHONE, locale: 'ru-RU' }],
  ]) {
    test(`${device}: the picker, a program waiting, a failure report`, async () => {
      const context = await site.browser.newContext(options);
      const page = await context.newPage();
      await page.goto(site.server.url);
      assert.deepEqual(await violations(page), []);
      await page.goto(`${site.server.url}?program=ringtest`);
      await waitForState(page, ['reading']);
      assert.deepEqual(await violations(page), []);
      await typeKeys(page, ['abc', 'Enter']);
      await waitForEnd(page);
      assert.deepEqual(await violations(page), []);
      await context.close();
    });
  }
});
