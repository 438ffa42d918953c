// A link to a run (web/run-link.js): under node, the address it makes and
// reads back; in Chromium, a run's link opened anew types the same answers
// after the same prompts and stops at the closing pause, for every
// program's first case; answers are text, never markup; a link written in
// the form the page has always made opens in this build; answers too long
// for an address get no link.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { LINK_LIMIT, answersInQuery, linkTo } from '../../web/run-link.js';
import { FIRST_CASES, openProgram, paste, screenText, siteInChromium, typeAnswers, waitForEnd, waitForState } from './support.mjs';

test('a link carries the program and the answers as text, and reads back as the lines typed', () => {
  const cases = [
    // [answers as read, the lines typed again]
    ['0.3\n0.4\n', [{ text: '0.3', lineEnd: true }, { text: '0.4', lineEnd: true }]],
    ['\n  \n1e-3\n', [{ text: '', lineEnd: true }, { text: '  ', lineEnd: true }, { text: '1e-3', lineEnd: true }]],
    ['97', [{ text: '97', lineEnd: false }]], // Ctrl-D on a typed line
    ['1\x1a\n', [{ text: '1\x1a', lineEnd: true }]],
    ['<b>&amp;</b>\n', [{ text: '<b>&amp;</b>', lineEnd: true }]],
    ['', []],
  ];
  for (const [answers, lines] of cases) {
    const href = linkTo('ringtest', answers, 'http://host/site/index.html?program=typeshow#top');
    const url = new URL(href);
    assert.equal(`${url.origin}${url.pathname}`, 'http://host/site/index.html');
    assert.equal(url.hash, '');
    assert.equal(url.searchParams.get('program'), 'ringtest');
    assert.deepEqual(answersInQuery(url.search), lines, JSON.stringify(answers));
  }
  assert.equal(linkTo('ringtest', 'x'.repeat(LINK_LIMIT + 1), 'http://host/'), null);
  assert.deepEqual(answersInQuery('?program=ringtest'), []);
});

const CASES = FIRST_CASES;

const site = siteInChromium();

const waiting = (page) => page.evaluate(() => document.getElementById('session').dataset.wait ?? null);

// Opens an address and waits until the page rests: at a wait of the
// program's that the page does not answer, or at the run's end.
async function open(href) {
  const page = await site.browser.newPage({ viewport: { width: 1100, height: 900 } });
  page.errors = [];
  page.dialogs = [];
  page.on('pageerror', (error) => page.errors.push(error));
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  await page.goto(href);
  await waitForState(page, ['reading', 'exited']);
  return page;
}

describe('a link to a run, in Chromium', () => {
  for (const t of CASES) {
    test(`${t.program}: the link types the answers again and stops at the closing pause`, async () => {
      const first = await openProgram(site.browser, site.server.url, t.program);
      await typeAnswers(first, t.answers);
      const ended = await waitForEnd(first);
      await first.waitForFunction(() => document.getElementById('session').dataset.picture !== undefined);
      const desc = await first.evaluate(() => document.querySelector('#picture svg desc')?.textContent ?? null);
      assert.equal(await first.isVisible('#run-link'), true);
      const href = await first.getAttribute('#run-link', 'href');
      await first.close();

      const again = await open(href);
      await again.waitForFunction(() => document.getElementById('session').dataset.wait === 'pause');
      // The whole dialogue up to the closing pause, as it was typed.
      const atPause = await screenText(again);
      assert.ok(ended.startsWith(atPause.trimEnd()), `${atPause}\n---\n${ended}`);
      await again.keyboard.press('Enter');
      assert.equal(await waitForEnd(again), ended);
      await again.waitForFunction(() => document.getElementById('session').dataset.picture !== undefined);
      assert.equal(await again.evaluate(() => document.querySelector('#picture svg desc')?.textContent ?? null), desc);
      assert.deepEqual(again.errors, []);
      await again.close();
    });
  }

  test('an answer that looks like markup reaches the program and the page as text', async () => {
    const answer = '<img src=x onerror=alert(1)>';
    const first = await openProgram(site.browser, site.server.url, 'ringtest');
    await typeAnswers(first, [answer]);
    const ended = await waitForEnd(first);
    assert.match(ended, /Invalid numeric input/);
    const href = await first.getAttribute('#run-link', 'href');
    await first.close();
    assert.equal(new URL(href).searchParams.get('answers'), `${answer}\n`);

    const again = await open(href);
    assert.equal(await waitForEnd(again), ended); // the program stopped on it again, with its report
    assert.equal(await again.evaluate(() => document.querySelectorAll('img').length), 0);
    assert.ok((await again.textContent('#log')).includes(answer));
    assert.deepEqual(again.dialogs, []);
    assert.deepEqual(again.errors, []);
    await again.close();
  });

  test('a link in the form the page has always made opens in this build', async () => {
    const page = await open(`${site.server.url}?program=ringtest&answers=0.3%0A0.4%0A`);
    await page.waitForFunction(() => document.getElementById('session').dataset.wait === 'pause');
    assert.match(await screenText(page), /x=0\.3\n[^\n]*y=0\.4\n\nТочка А лежит в заштрихованной области\n/);
    await page.close();
  });

  test('answers too long for an address get no link, and the page says why', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest');
    await paste(page, `0.3${' '.repeat(LINK_LIMIT)}\n0.4\n\n`);
    await waitForEnd(page);
    assert.equal(await page.isVisible('#run-link'), false);
    assert.match(await page.textContent('#share-said'), /^No link: the answers are \d+ characters, too long for an address\.$/);
    await page.close();
  });
});
