// ringtest's picture: the ring 0.25 < x² + y² < 1 and point A, marked with
// the program's own verdict.
import { answers, position } from './run.js';
import { BEYOND, edgeArrow, fixed, plane, text } from './svg.js';

const WORDS = {
  en: {
    title: 'ringtest: the ring 0.25 < x² + y² < 1 and point A',
    inside: (x, y) => `Point A (${x}, ${y}) lies inside the ring 0.25 < x² + y² < 1, as the program says.`,
    outside: (x, y) => `Point A (${x}, ${y}) lies outside the ring 0.25 < x² + y² < 1, as the program says.`,
    bounds: 'Both circles are open bounds, drawn dashed: a point on them is outside.',
  },
  ru: {
    title: 'ringtest: кольцо 0.25 < x² + y² < 1 и точка A',
    inside: (x, y) => `Точка A (${x}, ${y}) лежит в кольце 0.25 < x² + y² < 1, как и сказала программа.`,
    outside: (x, y) => `Точка A (${x}, ${y}) лежит вне кольца 0.25 < x² + y² < 1, как и сказала программа.`,
    bounds: 'Обе окружности — открытые границы, они пунктирные: точка на них лежит вне кольца.',
  },
};

export function ring(run, lang) {
  const w = WORDS[lang];
  const [xText = '', yText = ''] = answers(run);
  const verdict = /не лежит в заштрихованной области/.test(run.output)
    ? 'outside'
    : /лежит в заштрихованной области/.test(run.output)
      ? 'inside'
      : null;
  if (!verdict) return null; // ended before its verdict: nothing to show
  const x = position(xText);
  const y = position(yText);
  const shownX = xText.trim();
  const shownY = yText.trim();
  const p = plane({ x0: -1.6, x1: 1.6, y0: -1.6, y1: 1.6, left: 10, top: 10, width: 280, height: 280 });
  const r = (v) => (v * 280) / 3.2;
  const cx = p.px(0);
  const cy = p.py(0);
  let body =
    `<path class="ring-area" fill-rule="evenodd" d="M ${cx + r(1)} ${cy} a ${r(1)} ${r(1)} 0 1 0 ${-2 * r(1)} 0 a ${r(1)} ${r(1)} 0 1 0 ${2 * r(1)} 0 Z ` +
    `M ${cx + r(0.5)} ${cy} a ${r(0.5)} ${r(0.5)} 0 1 0 ${-2 * r(0.5)} 0 a ${r(0.5)} ${r(0.5)} 0 1 0 ${2 * r(0.5)} 0 Z"/>` +
    `<circle cx="${cx}" cy="${cy}" r="${r(1)}" class="bound"/><circle cx="${cx}" cy="${cy}" r="${r(0.5)}" class="bound"/>` +
    p.axes([-1, -0.5, 0.5, 1], [-1, -0.5, 0.5, 1]);
  const label = `A (${shownX}, ${shownY})`;
  let beyond = false;
  if (Number.isFinite(x) && Number.isFinite(y)) {
    if (p.inside(x, y)) {
      const ax = p.px(x);
      const ay = p.py(y);
      body +=
        `<circle cx="${fixed(ax)}" cy="${fixed(ay)}" r="5" class="point point-${verdict}"/>` +
        text(ax + (x > 1 ? -8 : 8), ay - 8, label, 'label point-label', x > 1 ? 'end' : 'start');
    } else {
      beyond = true;
      body += edgeArrow(p, x, y, label);
    }
  }
  const desc = [w[verdict](shownX, shownY), w.bounds, beyond ? BEYOND[lang] : ''].filter(Boolean).join(' ');
  return { kind: 'ringtest', width: 300, height: 300, title: w.title, desc, body };
}
