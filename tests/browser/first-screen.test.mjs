// A program's page is drawn once it shows the program's first screen (its
// first prompt, or why it cannot run), and at the latest HOLD_MS after the
// navigation began, in Chromium: the moments the page was held and drawn
// are recorded from the document's start (an observer of <html
// data-holding>, and whether <body> could be seen then), so that each
// check holds on a machine of any speed.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { HOLD_MS } from '../../web/first-screen.js';
import { siteInChromium, waitForState } from './support.mjs';

const site = siteInChromium();

// A fresh page whose changes of the hold are recorded in window.holds:
// { at, held, visible, log } each.
async function recordedPage() {
  const context = await site.browser.newContext();
  await context.addInitScript(() => {
    // The document has no <html> yet when this runs: the whole of it is
    // watched.
    window.holds = [];
    new MutationObserver((changes) => {
      if (!changes.some((change) => change.target === document.documentElement)) return;
      const body = document.body;
      window.holds.push({
        at: performance.now(),
        held: 'holding' in document.documentElement.dataset,
        visible: body ? getComputedStyle(body).visibility === 'visible' : null,
        log: document.getElementById('log')?.textContent ?? null,
      });
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-holding'] });
    // Whether the page, held, is hidden once all of it has been read.
    document.addEventListener('DOMContentLoaded', () => {
      window.whenRead = {
        held: 'holding' in document.documentElement.dataset,
        visible: getComputedStyle(document.body).visibility === 'visible',
      };
    });
  });
  const page = await context.newPage();
  return { context, page };
}

const holdsOf = (page) => page.evaluate(() => window.holds);
const focused = (page) => page.evaluate(() => document.activeElement?.id ?? null);
const bodyVisible = (page) => page.evaluate(() => getComputedStyle(document.body).visibility === 'visible');

describe("the first screen of a program's page", () => {
  test('is drawn with the prompt on it, or at the bound, and the field takes the caret', async () => {
    const { context, page } = await recordedPage();
    try {
      await page.goto(`${site.server.url}?program=ringtest`);
      await waitForState(page, ['reading']);
      const holds = await holdsOf(page);
      assert.equal(holds.length, 2, JSON.stringify(holds));
      assert.equal(holds[0].held, true);
      assert.equal(holds[1].held, false);
      assert.equal(holds[1].visible, true);
      // Drawn because the prompt is there, or because the bound came first.
      const atPrompt = /x=$/.test(holds[1].log);
      assert.ok(atPrompt || holds[1].at >= HOLD_MS - 1, JSON.stringify(holds[1]));
      await page.waitForFunction(() => document.activeElement?.id === 'answer');
      assert.equal(await focused(page), 'answer');
    } finally {
      await context.close();
    }
  });

  test('whose module is slow is drawn at the bound, saying it loads, and takes the caret at the prompt', async () => {
    const { context, page } = await recordedPage();
    let release;
    const arrived = new Promise((resolve) => {
      release = resolve;
    });
    try {
      await context.route('**/bin/*.wasm', async (route) => {
        await arrived;
        await route.continue();
      });
      await page.goto(`${site.server.url}?program=ringtest`);
      await page.waitForFunction(() => !('holding' in document.documentElement.dataset));
      const [held, drawn] = await holdsOf(page);
      assert.equal(held.held, true);
      const whenRead = await page.evaluate(() => window.whenRead);
      assert.ok(!whenRead.held || !whenRead.visible, `read: ${JSON.stringify(whenRead)}`);
      assert.ok(drawn.at >= HOLD_MS - 1, `drawn at ${drawn.at} ms`);
      assert.equal(drawn.log, '');
      assert.equal(await bodyVisible(page), true);
      assert.equal(await page.getAttribute('#session', 'data-state'), 'loading');
      assert.equal(await page.isVisible('#status'), true);
      release();
      await waitForState(page, ['reading']);
      await page.waitForFunction(() => document.activeElement?.id === 'answer');
      assert.equal((await holdsOf(page)).length, 2);
    } finally {
      release();
      await context.close();
    }
  });

  test('that cannot run is drawn with the reason', async () => {
    const { context, page } = await recordedPage();
    try {
      await page.goto(`${site.server.url}?program=nosuch`);
      await waitForState(page, ['failed']);
      const holds = await holdsOf(page);
      assert.equal(holds.at(-1).held, false);
      assert.equal(await bodyVisible(page), true);
      assert.equal(await page.isVisible('#unavailable'), true);
    } finally {
      await context.close();
    }
  });

  test('the picker alone is never held', async () => {
    const { context, page } = await recordedPage();
    try {
      await page.goto(site.server.url);
      await page.waitForLoadState('load');
      await page.evaluate(() => new Promise((done) => setTimeout(done, 400)));
      assert.deepEqual(await holdsOf(page), []);
      assert.equal(await bodyVisible(page), true);
    } finally {
      await context.close();
    }
  });
});
