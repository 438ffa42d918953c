// The faces the page's head has found early (web/fonts.js) are the ones its
// stylesheet draws the first view in: the same two stacks, the same weights.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { FIRST_VIEW_FACES, MONO, SANS } from '../../web/fonts.js';
import { ROOT } from './support.mjs';

const css = fs.readFileSync(path.join(ROOT, 'web/style.css'), 'utf8');
const root = css.match(/:root\s*\{([^}]*)\}/)[1];

test('the stacks are the stylesheet\'s: the page\'s font and --mono', () => {
  assert.equal(root.match(/(?:^|;)\s*font-family:\s*([^;]+);/)[1].trim(), SANS);
  assert.equal(root.match(/--mono:\s*([^;]+);/)[1].trim(), MONO);
  assert.deepEqual([...new Set(FIRST_VIEW_FACES.map(([, stack]) => stack))], [SANS, MONO]);
});

test('each weight warmed is one the stylesheet sets', () => {
  const weights = new Set([400, ...[...css.matchAll(/font-weight:\s*(\d+)/g)].map((m) => Number(m[1]))]);
  for (const [weight] of FIRST_VIEW_FACES) assert.ok(weights.has(weight), `font-weight ${weight} is not in style.css`);
});
