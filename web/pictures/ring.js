// ringtest's picture: the ring 0.25 < x² + y² < 1 and point A, marked with
// the program's own verdict.
import { RINGTEST_INSIDE, RINGTEST_OUTSIDE } from './ringtest-verdicts.js';
import { answerWords, position } from './run.js';
import { BEYOND, around, edgePoint, plane, scene, shorten } from './svg.js';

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
  const [xText, yText] = answerWords(run, 2);
  // The verdict is a line of the program's own, one of its two.
  const lines = run.output.split('\r\n');
  const verdict = lines.includes(RINGTEST_OUTSIDE) ? 'outside' : lines.includes(RINGTEST_INSIDE) ? 'inside' : null;
  if (!verdict) return null; // ended before its verdict: nothing to show
  const x = position(xText);
  const y = position(yText);
  const shownX = xText.trim();
  const shownY = yText.trim();
  const s = scene(300, 300);
  const p = plane({ x0: -1.6, x1: 1.6, y0: -1.6, y1: 1.6, left: 10, top: 10, width: 280, height: 280 });
  const r = (v) => (v * 280) / 3.2;
  const cx = p.px(0);
  const cy = p.py(0);
  const ticks = [-1, -0.5, 0.5, 1];
  let body =
    `<path class="ring-area" fill-rule="evenodd" d="M ${cx + r(1)} ${cy} a ${r(1)} ${r(1)} 0 1 0 ${-2 * r(1)} 0 a ${r(1)} ${r(1)} 0 1 0 ${2 * r(1)} 0 Z ` +
    `M ${cx + r(0.5)} ${cy} a ${r(0.5)} ${r(0.5)} 0 1 0 ${-2 * r(0.5)} 0 a ${r(0.5)} ${r(0.5)} 0 1 0 ${2 * r(0.5)} 0 Z"/>` +
    s.outline(cx, cy, r(1), 'bound') +
    s.outline(cx, cy, r(0.5), 'bound') +
    p.axes(s, ticks, ticks);
  // The point, filled when the program said inside, hollow when outside;
  // beyond the drawn range at the edge, with an arrow towards it.
  const label = `A (${shorten(shownX)}, ${shorten(shownY)})`;
  const marker = `point point-${verdict}`;
  let beyond = false;
  let at = null;
  if (!Number.isNaN(x) && !Number.isNaN(y)) {
    if (p.inside(x, y)) {
      at = { cx: p.px(x), cy: p.py(y) };
      body += s.marker(at.cx, at.cy, 5, marker);
    } else {
      beyond = true;
      at = edgePoint(s, p, x, y, 5, marker);
      body += at.markup;
    }
  }
  // The words last, where they cover none of the marks: the axes' names and
  // numbers, then the point's label beside it.
  body += p.axisWords(s, ticks, ticks);
  // A label too wide to find room in one line goes in two.
  const forms = [label, [`A (${shorten(shownX)},`, `${shorten(shownY)})`]];
  if (at) body += s.labelOneOf(forms, 'label point-label', (form) => around(at.cx, at.cy, 5, 'point-label', form), { x: at.cx, y: at.cy, r: 5 });
  const desc = [w[verdict](shownX, shownY), w.bounds, beyond ? BEYOND[lang] : ''].filter(Boolean).join(' ');
  return { kind: 'ringtest', width: 300, height: 300, title: w.title, desc, body };
}
