// What the page says the program is doing, in Chromium: at every prompt of
// every program an empty Enter and a blank answer leave the same prompt
// waiting (its status, the field's label with the prompt, no closing-pause
// hint), the closing pause alone says that Enter ends the program, and a
// pasted block ends where the program is. Then every word in the chosen
// language at every moment, and the page's smaller promises: print, the
// history, a resize, the picture's description, the licence.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { FIRST_CASES, openProgram, paste, siteInChromium, waitForEnd, waitForState } from './support.mjs';

const CASES = FIRST_CASES;

const WORDS = {
  en: { answer: 'Waiting for an answer: type it and press Enter', pause: 'The program waits for Enter, which ends it', hint: 'Enter ends the program' },
  ru: { answer: 'Программа ждёт ответа: введите его и нажмите Enter', pause: 'Программа ждёт нажатия Enter, которое её завершит', hint: 'Enter завершит программу' },
};

const site = siteInChromium();

// What the page says of the wait in force.
const said = (page) =>
  page.evaluate(() => ({
    wait: document.getElementById('session').dataset.wait ?? null,
    status: document.getElementById('status').textContent,
    label: document.getElementById('answer').getAttribute('aria-label'),
    placeholder: document.getElementById('answer').placeholder,
  }));

const logLength = (page) => page.evaluate(() => document.getElementById('log').textContent.length);

// Two frames: whatever the page does on a read has been drawn by then.
const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// The line a prompt stands on: the end of what the program wrote before it.
const promptOf = (written) => written.replaceAll('\r', '').split('\n').at(-1).trim();

// Types a line and Enter, and waits until the program has read it (its echo
// in the log) and what the read brings is drawn.
async function answer(page, text) {
  const length = await logLength(page);
  if (text !== '') await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => document.getElementById('log').textContent.length > n, length);
  await frames(page);
}

describe('what the page says the program is doing', () => {
  for (const t of CASES) {
    test(`${t.program}: an empty Enter or blanks keep the prompt waiting; the closing pause says Enter ends it`, async () => {
      const page = await openProgram(site.browser, site.server.url, t.program);
      const written = [];
      for (const [i, typed] of t.answers.entries()) {
        written.push(t.before[i]);
        const closing = i === t.answers.length - 1;
        const expected = closing
          ? { wait: 'pause', status: WORDS.en.pause, label: WORDS.en.hint, placeholder: WORDS.en.hint }
          : { wait: 'answer', status: WORDS.en.answer, label: `Answer to ${promptOf(written.join(''))}`, placeholder: '' };
        await page.waitForFunction((label) => document.getElementById('answer').getAttribute('aria-label') === label, expected.label);
        assert.deepEqual(await said(page), expected, `before answer ${i}`);
        if (!closing) {
          // The program reads on for its number: the same prompt still waits.
          for (const blank of ['', '   ']) {
            await answer(page, blank);
            assert.deepEqual(await said(page), expected, `after ${JSON.stringify(blank)} at answer ${i}`);
          }
        }
        written.push(`${typed}\n`);
        await answer(page, typed);
      }
      assert.match(await waitForEnd(page), /\[exit status 0\]$/);
      assert.deepEqual(await said(page), { wait: null, status: 'Exit status 0', label: 'Answer', placeholder: '' });
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a pasted block: the page stops where the program is, at the closing pause or at its end', async () => {
    const ring = CASES.find((t) => t.program === 'ringtest');
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    // Every answer but the closing Enter: the program waits at its closing pause.
    await paste(page, `${ring.answers.slice(0, -1).join('\n')}\n`);
    await page.waitForFunction(() => document.getElementById('session').dataset.wait === 'pause');
    await frames(page);
    assert.equal((await said(page)).status, WORDS.en.pause);
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    // All of them with an empty line at a prompt: the run ends.
    await page.click('#run-again');
    await waitForState(page, ['reading']);
    await paste(page, `\n${ring.answers.join('\n')}\n`);
    assert.match(await waitForEnd(page), /\[exit status 0\]$/);
    await page.close();
  });
});

describe("every word in the chosen language, at every moment", () => {
  test('a switch mid-run and after it re-words the field, its placeholder, the status, the exit note and the picture', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    const choose = async (lang) => {
      await page.click(`[data-choose="${lang}"]`);
      await frames(page);
      if (await page.isVisible('#answer')) await page.focus('#answer');
    };
    const prompt = promptOf(CASES.find((t) => t.program === 'ringtest').before[0]);
    await choose('ru');
    assert.deepEqual(await said(page), { wait: 'answer', status: WORDS.ru.answer, label: `Ответ на ${prompt}`, placeholder: '' });
    await choose('en');
    assert.equal((await said(page)).label, `Answer to ${prompt}`);
    await answer(page, '0.3');
    await answer(page, '0.4');
    await choose('ru');
    assert.deepEqual(await said(page), { wait: 'pause', status: WORDS.ru.pause, label: WORDS.ru.hint, placeholder: WORDS.ru.hint });
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    await page.waitForFunction(() => document.getElementById('session').dataset.picture === 'shown');
    const ended = () =>
      page.evaluate(() => ({
        status: document.getElementById('status').textContent,
        note: document.querySelector('#log .note').textContent,
        title: document.querySelector('#picture svg title').textContent,
        desc: document.querySelector('#picture svg desc').textContent,
        page: document.title,
      }));
    const ru = await ended();
    assert.equal(ru.status, 'Код завершения 0');
    assert.equal(ru.note, '[код завершения 0]\n');
    assert.match(ru.title, /^ringtest: кольцо 0\.25 < x² \+ y² < 1/);
    assert.match(ru.desc, /^Точка A \(0\.3, 0\.4\) лежит в кольце/);
    assert.equal(ru.page, 'ringtest — консольные упражнения с числами');
    await choose('en');
    const en = await ended();
    assert.equal(en.status, 'Exit status 0');
    assert.equal(en.note, '[exit status 0]\n');
    assert.match(en.title, /^ringtest: the ring 0\.25 < x² \+ y² < 1/);
    assert.match(en.desc, /^Point A \(0\.3, 0\.4\) lies inside the ring/);
    assert.equal(en.page, 'ringtest — console number exercises');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe("the page's smaller promises", () => {
  test('printed in the dark scheme: every text and line is black on white', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest', { colorScheme: 'dark' });
    await answer(page, '2');
    await answer(page, '0.4');
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    await page.waitForFunction(() => document.getElementById('session').dataset.picture === 'shown');
    // A failure report and an answer typed but not sent, on a second run.
    await page.click('#run-again');
    await waitForState(page, ['reading']);
    await answer(page, 'abc');
    await waitForEnd(page);
    await page.click('#run-again');
    await waitForState(page, ['reading']);
    await page.keyboard.type('0.5');
    await page.emulateMedia({ media: 'print' });
    const colours = await page.evaluate(() => {
      const found = [];
      const black = 'rgb(0, 0, 0)';
      const paper = new Set(['rgba(0, 0, 0, 0)', 'rgb(255, 255, 255)', 'none']);
      const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
      for (const el of document.querySelectorAll('body *')) {
        if (!shown(el)) continue;
        const style = getComputedStyle(el);
        const hasText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
        if ((hasText || el.id === 'answer') && style.color !== black) found.push(`${el.tagName}#${el.id}.${el.className?.baseVal ?? el.className} color ${style.color}`);
        if (!paper.has(style.backgroundColor)) found.push(`${el.tagName}#${el.id} background ${style.backgroundColor}`);
        if (el instanceof SVGElement && !(el instanceof SVGSVGElement)) {
          for (const paint of ['fill', 'stroke']) {
            const value = style[paint];
            const grey = /^rgba?\((\d+), \1, \1(, [\d.]+)?\)$/.test(value);
            if (!(value === 'none' || grey)) found.push(`${el.tagName}.${el.className.baseVal} ${paint} ${value}`);
          }
        }
      }
      return found;
    });
    assert.deepEqual(colours, []);
    await page.close();
  });

  test('picking the program shown adds no history entry; Back goes to the program before', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    const length = await page.evaluate(() => history.length);
    for (let i = 0; i < 3; i++) await page.click('a[data-program="ringtest"]');
    assert.equal(await page.evaluate(() => history.length), length);
    assert.equal(await page.getAttribute('#session', 'data-wait'), 'answer'); // still the same run
    await page.click('a[data-program="primetest"]');
    await waitForState(page, ['reading']);
    assert.equal(await page.evaluate(() => history.length), length + 1);
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('program-title').textContent === 'ringtest');
    await page.close();
  });

  test('the field stays in view when a desktop window is made phone-narrow while a program waits', async () => {
    const page = await openProgram(site.browser, site.server.url, 'typeshow', { viewport: { width: 1100, height: 700 } });
    for (const a of ['200', '-5', '123456789012', '1.5']) await answer(page, a);
    await page.setViewportSize({ width: 320, height: 560 });
    await page.waitForFunction(() => {
      const box = document.getElementById('answer').getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    });
    await page.close();
  });

  test("the picture's description is read once: the name is its title, the description its desc", async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    await answer(page, '0.3');
    await answer(page, '0.4');
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    await page.waitForFunction(() => document.getElementById('session').dataset.picture === 'shown');
    const svg = await page.locator('#picture svg').evaluate((el) => ({
      labelled: el.getAttribute('aria-labelledby'),
      described: el.getAttribute('aria-describedby'),
      title: el.querySelector('title').id,
      desc: el.querySelector('desc').id,
    }));
    assert.equal(svg.labelled, svg.title);
    assert.equal(svg.described, svg.desc);
    await page.close();
  });

  test('the licence is shown as text, by any static host: its file is named as text', async () => {
    const page = await site.browser.newPage();
    await page.goto(site.server.url);
    const href = await page.getAttribute('footer a[href^="LICENSE"]', 'href');
    assert.match(href, /\.txt$/);
    const response = await page.goto(new URL(href, site.server.url).href);
    assert.match(response.headers()['content-type'], /^text\/plain/);
    assert.match(await page.textContent('body'), /MIT License/);
    await page.close();
  });
});
