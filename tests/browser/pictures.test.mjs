// The picture of each run, in Chromium: a table of dialogues typed into the
// page and what the picture's description must say (its numbers, the
// program's verdict or value), which marks it must carry, and where there
// must be none. Each picture is kept as a screenshot at desktop and phone
// widths in SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { find } from './transcripts.mjs';
import { ROOT, SCREENSHOT_DIR, openProgram, siteInChromium, typeAnswers, waitForEnd } from './support.mjs';

// The narrowest phone the page is made for.
const PHONE = { viewport: { width: 320, height: 640 }, isMobile: true, hasTouch: true };

// [name, program, answers, the description's words (a RegExp) or null for
//  no picture, marks the picture must hold, marks it must not, and the
//  point's or the fault's label (a RegExp) when there is one to read]
const CASES = [
  ['ring-inside', 'ringtest', ['0.3', '0.4', ''], /^Point A \(0\.3, 0\.4\) lies inside the ring/, ['.point-inside'], ['.edge-arrow'], /^A \(0\.3, 0\.4\)$/],
  ['ring-outside', 'ringtest', ['2', '-1.5', ''], /^Point A \(2, -1\.5\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow', '.point-outside'], ['.point-inside'], /^A \(2, -1\.5\)$/],
  ['ring-inner-circle', 'ringtest', ['0.5', '0', ''], /^Point A \(0\.5, 0\) lies outside the ring.*open bounds/, ['.point-outside'], ['.edge-arrow'], /^A \(0\.5, 0\)$/],
  ['ring-far', 'ringtest', ['1e6', '0', ''], /^Point A \(1e6, 0\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow', '.point-outside'], ['.point-inside'], /^A \(1e6, 0\)$/],
  ['ring-below-tick', 'ringtest', ['0.6', '-0.2', ''], /^Point A \(0\.6, -0\.2\) lies inside the ring/, ['.point-inside'], ['.edge-arrow'], /^A \(0\.6, -0\.2\)$/],
  // Typed numbers too long for a label: cut, with an ellipsis, in the label
  // and whole in the words. They read as 0.5 and 1, on the circles.
  ['ring-long-half', 'ringtest', ['0.49999999999999999999', '0', ''], /^Point A \(0\.49999999999999999999, 0\) lies outside the ring/, ['.point-outside'], ['.edge-arrow'], /^A \(0\.4999…9, 0\)$/],
  ['ring-long-one', 'ringtest', ['0.99999999999999999999', '0', ''], /^Point A \(0\.99999999999999999999, 0\) lies outside the ring/, ['.point-outside'], ['.edge-arrow'], /^A \(0\.9999…9, 0\)$/],
  // Beyond the drawn range: the hollow point at the edge, with its arrow.
  ['ring-far-corner', 'ringtest', ['1e300', '-1e300', ''], /^Point A \(1e300, -1e300\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow', '.point-outside'], ['.point-inside'], /^A \(1e300, -1e300\)$/],
  ['ring-far-left', 'ringtest', ['-5', '3', ''], /^Point A \(-5, 3\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow', '.point-outside'], ['.point-inside'], /^A \(-5, 3\)$/],
  ['ring-infinite', 'ringtest', find('ringtest', 'an infinite coordinate').answers, /^Point A \(-1e6000, 0\) lies outside the ring.*beyond the drawn range/, ['.edge-arrow', '.point-outside'], ['.point-inside'], /^A \(-1e6000, 0\)$/],
  // An empty Enter or blanks at a prompt answer nothing: the program reads
  // on, and takes a line's first word only.
  ['ring-blank-lines', 'ringtest', ['', '   ', '0.3 0.9', '', '0.4', ''], /^Point A \(0\.3, 0\.4\) lies inside the ring/, ['.point-inside'], ['.edge-arrow'], /^A \(0\.3, 0\.4\)$/],
  ['ring-abc', 'ringtest', find('ringtest', 'x not a number').answers, null, [], []],
  ['piecewise-1', 'piecewise', ['1', ''], /The program's point: x = 1, y = 6\.78\./, ['.point', '.curve', '.pole', '.jump'], ['.fault-line'], /^\(1, 6\.78\)$/],
  ['piecewise-blank-line', 'piecewise', ['', ' 1', ''], /The program's point: x = 1, y = 6\.78\./, ['.point'], ['.fault-line'], /^\(1, 6\.78\)$/],
  ['piecewise-jump', 'piecewise', ['-2', ''], /The program's point: x = -2, y = -10\.83\./, ['.point'], ['.fault-line'], /^\(-2, -10\.83\)$/],
  ['piecewise-below-jump', 'piecewise', ['-2.0001', ''], /The program's point: x = -2\.0001, y = -6\.50\./, ['.point'], ['.fault-line'], /^\(-2\.0001, -6\.50\)$/],
  ['piecewise-tiny', 'piecewise', ['-1e-4000', ''], /The program's point: x = -1e-4000, y = -0\.00\./, ['.point'], ['.fault-line', '.edge-arrow'], /^\(-1e-4000, -0\.00\)$/],
  ['piecewise-far', 'piecewise', ['1e6', ''], /The program's point: x = 1e6, y = 6000001\.00\..*beyond the drawn range/, ['.point', '.edge-arrow'], ['.fault-line'], /^\(1e6, 6000001\.00\)$/],
  ['piecewise-pole', 'piecewise', find('piecewise', 'the pole at -2.5').answers, /At x = -2\.5 the program stopped with EZeroDivide, and printed no y\./, ['.fault-line', '.fault-label'], ['.point'], /^EZeroDivide$/],
  ['piecewise-pole-near-y', 'piecewise', find('piecewise', 'the pole at -2/7').answers, /At x = -0\.2857142857142857 the program stopped with EZeroDivide, and printed no y\./, ['.fault-line', '.fault-label'], ['.point'], /^EZeroDivide$/],
  ['piecewise-overflow', 'piecewise', find('piecewise', 'z overflows').answers, /At x = 1e308 the program stopped with EOverflow, and printed no y\./, ['.fault-line', '.fault-label'], ['.point'], /^EOverflow$/],
  ['piecewise-infinite', 'piecewise', find('piecewise', 'a negative infinite x').answers, /At x = -1e6000 the program stopped with EInvalidOp, and printed no y\./, ['.fault-line', '.fault-label'], ['.point'], /^EInvalidOp$/],
  ['abstable', 'abstable', [''], /^The table's 11 points, from \(-10\.0, 7\.00\) to \(10\.0, 13\.00\), lie on the V of y = \|x \+ 3\|/, ['.curve', '.point'], []],
  ['typeshow-300', 'typeshow', find('typeshow', '300 wraps in a byte').answers, /byte a = 44 in 1 byte \(2C\); integer b = 0 in 4 bytes \(00 00 00 00\).*extended y = 0\.00000000000000E\+0000 in 10 bytes \(00 00 00 00 00 00 00 00 00 00\): sign 0 \(\+\), exponent 0000 \(2⁻¹⁶³⁸²\), integer bit 0.*comp z = -2\.00000000000000E\+0000 in 8 bytes \(FE FF FF FF FF FF FF FF\)/, ['.cell'], []],
];

const site = siteInChromium();
before(() => fs.mkdirSync(SCREENSHOT_DIR, { recursive: true }));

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

// What is wrong with where a picture put its words, as sentences (none
// when nothing is): in the SVG's own units, every <text>'s box must lie
// inside the viewBox; no two words' boxes may overlap; no word may lie on a
// point marker, nor on a line, a tick, a curve, an arrow or a circle's
// outline that is drawn (a curve clipped to its clip rectangle counts only
// inside it). The shaded ring is an area under the words, not a mark.
function crowding(svg) {
  const vb = svg.viewBox.baseVal;
  const problems = [];
  const num = (el, name) => Number(el.getAttribute(name));
  const say = (el) => `${el.getAttribute('class')} "${el.textContent}"`;
  const words = [...svg.querySelectorAll('text')].map((el) => ({ el, box: el.getBBox() }));
  const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  // The part of the segment from (x1, y1) to (x2, y2) inside box, or null.
  const clip = ([x1, y1, x2, y2], box) => {
    let t0 = 0;
    let t1 = 1;
    const dx = x2 - x1;
    const dy = y2 - y1;
    for (const [p, q] of [[-dx, x1 - box.x], [dx, box.x + box.width - x1], [-dy, y1 - box.y], [dy, box.y + box.height - y1]]) {
      if (p === 0) {
        if (q < 0) return null;
      } else if (p < 0) t0 = Math.max(t0, q / p);
      else t1 = Math.min(t1, q / p);
    }
    return t0 < t1 || (t0 === t1 && dx === 0 && dy === 0) ? [x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy] : null;
  };
  const segments = [];
  const clipRect = (el) => {
    const holder = el.closest('[clip-path]');
    const id = holder && /url\(#([^)]+)\)/.exec(holder.getAttribute('clip-path'))[1];
    const rect = id && svg.querySelector(`[id="${id}"] rect`);
    return rect && { x: num(rect, 'x'), y: num(rect, 'y'), width: num(rect, 'width'), height: num(rect, 'height') };
  };
  for (const el of svg.querySelectorAll('line')) segments.push({ el, s: [num(el, 'x1'), num(el, 'y1'), num(el, 'x2'), num(el, 'y2')] });
  for (const el of svg.querySelectorAll('polyline, polygon')) {
    const pts = el.getAttribute('points').trim().split(/\s+/).map((pair) => pair.split(',').map(Number));
    if (el.tagName === 'polygon') pts.push(pts[0]);
    const rect = clipRect(el);
    for (let i = 1; i < pts.length; i++) {
      const s = [...pts[i - 1], ...pts[i]];
      const kept = rect ? clip(s, rect) : s;
      if (kept) segments.push({ el, s: kept });
    }
  }
  const outlines = [...svg.querySelectorAll('circle.bound')];
  const markers = [...svg.querySelectorAll('circle.point')];
  for (const m of markers) {
    const [cx, cy, r] = [num(m, 'cx'), num(m, 'cy'), num(m, 'r')];
    if (cx - r < vb.x || cy - r < vb.y || cx + r > vb.x + vb.width || cy + r > vb.y + vb.height) problems.push(`the marker at ${cx},${cy} sticks out`);
  }
  words.forEach(({ el, box }, i) => {
    const eps = 0.01;
    if (box.width <= 0 || box.height <= 0) problems.push(`${say(el)} has no box`);
    if (box.x < vb.x - eps || box.y < vb.y - eps || box.x + box.width > vb.x + vb.width + eps || box.y + box.height > vb.y + vb.height + eps) {
      problems.push(`${say(el)} sticks out of the picture`);
    }
    for (const other of words.slice(i + 1)) if (overlap(box, other.box)) problems.push(`${say(el)} is on ${say(other.el)}`);
    for (const m of markers) {
      const [cx, cy, r] = [num(m, 'cx'), num(m, 'cy'), num(m, 'r')];
      if (overlap(box, { x: cx - r, y: cy - r, width: 2 * r, height: 2 * r })) problems.push(`${say(el)} is on the point`);
    }
    for (const { el: line, s } of segments) if (clip(s, box)) problems.push(`${say(el)} is on the ${line.getAttribute('class')}`);
    for (const c of outlines) {
      const [cx, cy, r] = [num(c, 'cx'), num(c, 'cy'), num(c, 'r')];
      const nearX = Math.max(box.x, Math.min(cx, box.x + box.width));
      const nearY = Math.max(box.y, Math.min(cy, box.y + box.height));
      const far = Math.hypot(Math.max(Math.abs(cx - box.x), Math.abs(cx - box.x - box.width)), Math.max(Math.abs(cy - box.y), Math.abs(cy - box.y - box.height)));
      if (Math.hypot(nearX - cx, nearY - cy) <= r && r <= far) problems.push(`${say(el)} is on the circle of radius ${r}`);
    }
  });
  return problems;
}

describe('the picture of a run, drawn from its dialogue', () => {
  for (const [name, program, answers, words, marks, without, label] of CASES) {
    test(`${name}: ${program} ${JSON.stringify(answers)}`, async () => {
      for (const [width, options] of [
        ['desktop', {}],
        ['phone', PHONE],
      ]) {
        const page = await openProgram(site.browser, site.server.url, program, options);
        assert.equal(await page.isVisible('#picture'), false); // none while the program runs
        await typeAnswers(page, answers);
        await waitForEnd(page);
        const picture = await pictureOf(page);
        // Kept before the checks, so that a failing picture can be seen.
        await page.screenshot({ path: path.join(SCREENSHOT_DIR, `picture-${name}-${width}.png`), fullPage: true });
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
          // Its words where they can be read (typeshow's layout is tested on its own).
          if (program !== 'typeshow') assert.deepEqual(await page.$eval('#picture svg', crowding), []);
          if (label) assert.match(await page.textContent('#picture svg .point-label, #picture svg .fault-label'), label);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    });
  }

  // The Russian pictures: their words (title, description and every word
  // drawn) hold no English word, only the programs' names and the failure
  // kinds, which the programs print as they are; a decimal is written with
  // a point, as the programs read it; and the words go where they can be
  // read, as in English.
  for (const name of ['ring-below-tick', 'ring-far-corner', 'ring-long-half', 'piecewise-far', 'piecewise-pole-near-y', 'abstable']) {
    const [, program, answers] = CASES.find(([n]) => n === name);
    test(`${name} in Russian, on a phone`, async () => {
      const page = await openProgram(site.browser, site.server.url, program, { ...PHONE, locale: 'ru-RU' });
      await typeAnswers(page, answers);
      await waitForEnd(page);
      const picture = await pictureOf(page);
      assert.ok(picture, 'no picture');
      const drawn = await page.$$eval('#picture svg text', (all) => all.map((t) => t.textContent));
      for (const words of [picture.title, picture.desc, ...drawn]) {
        const left = words.replaceAll(program, '').replace(/\bE[A-Z][A-Za-z]+\b/g, '');
        assert.doesNotMatch(left, /[A-Za-z]{2,}/, words);
        assert.doesNotMatch(left, /\d,\d/, words);
      }
      assert.match(picture.desc, /[а-я]{3,}/);
      assert.deepEqual(await page.$eval('#picture svg', crowding), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('Run again takes the picture away until the new run has ended; a Russian page describes it in Russian', async () => {
    const page = await openProgram(site.browser, site.server.url, 'ringtest', { locale: 'ru-RU' });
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
      const page = await openProgram(site.browser, site.server.url, 'ringtest', { colorScheme: scheme });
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
