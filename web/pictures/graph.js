// piecewise's picture: the graph of y = z/(z + 1) + z + 2.5x with its jump
// at x = −2 and its poles, and the program's own point (or its fault).
import { answerWords, faultKind, position } from './run.js';
import { BEYOND, around, edgePoint, plane, scene, shorten, tickText } from './svg.js';

const WORDS = {
  en: {
    title: 'piecewise: the graph of y = z/(z + 1) + z + 2.5x',
    graph: (from, to) =>
      `The graph of y for x from ${from} to ${to}: z = 3.5x for x ≥ −2 and z = x + 1.5 below, so y jumps at x = −2; the poles where z = −1, at x = −2/7 and x = −2.5, are dashed.`,
    point: (x, y) => `The program's point: x = ${x}, y = ${y}.`,
    fault: (x, kind) => `At x = ${x} the program stopped with ${kind}, and printed no y.`,
  },
  ru: {
    title: 'piecewise: график y = z/(z + 1) + z + 2.5x',
    graph: (from, to) =>
      `График y при x от ${from} до ${to}: z = 3.5x при x ≥ −2 и z = x + 1.5 левее, поэтому в x = −2 у y скачок; полюсы, где z = −1, в x = −2/7 и x = −2.5, пунктирные.`,
    point: (x, y) => `Точка программы: x = ${x}, y = ${y}.`,
    fault: (x, kind) => `При x = ${x} программа остановилась с ${kind} и не вывела y.`,
  },
};

// The curve the exercise is about, for orientation only: the program's own
// y is the one marked.
const zOf = (x) => (x >= -2 ? 3.5 * x : x + 1.5);
const yOf = (x) => {
  const z = zOf(x);
  return z / (z + 1) + z + 2.5 * x;
};

export function graph(run, lang) {
  const w = WORDS[lang];
  const [xText] = answerWords(run, 1);
  const kind = faultKind(run);
  const printed = /^y=\s*(\S+)\s*$/m.exec(run.output.replace(/\r/g, ''));
  if (!printed && !kind) return null;
  const x = position(xText);
  if (Number.isNaN(x)) return null;
  const shownX = xText.trim();
  // The range: the jump and both poles, and the typed x when it is near.
  const near = Math.abs(x) <= 20;
  const x0 = near ? Math.min(-4, Math.floor(x) - 1) : -4;
  const x1 = near ? Math.max(2, Math.ceil(x) + 1) : 2;
  const yPrinted = printed ? Number(printed[1]) : NaN;
  const limit = Math.max(12, near && Number.isFinite(yPrinted) ? Math.min(Math.abs(yPrinted) * 1.2, 200) : 0);
  const s = scene(346, 250);
  const p = plane({ x0, x1, y0: -limit, y1: limit, left: 36, top: 10, width: 300, height: 220 });
  // The curve, in pieces that stop at the jump and near the poles; what
  // runs past the plot is clipped away.
  const pieces = [];
  let piece = [];
  const steps = 600;
  for (let i = 0; i <= steps; i++) {
    const xi = x0 + ((x1 - x0) * i) / steps;
    const prev = i > 0 ? x0 + ((x1 - x0) * (i - 1)) / steps : xi;
    const crossesJump = prev < -2 && xi >= -2;
    const yi = yOf(xi);
    const wild = !Number.isFinite(yi) || Math.abs(yi) > limit * 1.5;
    if (crossesJump || wild) {
      if (piece.length > 1) pieces.push(piece);
      piece = [];
      if (wild) continue;
    }
    piece.push([p.px(xi), p.py(yi)]);
  }
  if (piece.length > 1) pieces.push(piece);
  const step = (x1 - x0) > 12 ? 5 : 1;
  const ticks = [];
  for (let t = Math.ceil(x0 / step) * step; t <= x1; t += step) if (t !== 0) ticks.push(t);
  const yStep = limit > 60 ? 50 : limit > 24 ? 10 : 5;
  const yTicks = [];
  for (let t = -Math.floor(limit / yStep) * yStep; t <= limit; t += yStep) if (t !== 0) yTicks.push(t);
  let body = `<defs><clipPath id="plot"><rect x="36" y="10" width="300" height="220"/></clipPath></defs>`;
  for (const pole of [-2.5, -2 / 7]) {
    if (pole > x0 && pole < x1) body += s.line(p.px(pole), 10, p.px(pole), 230, 'pole');
  }
  body += s.line(p.px(-2), p.py(p.clampY(yOf(-2.0000001))), p.px(-2), p.py(p.clampY(yOf(-2))), 'jump');
  body += p.axes(s, ticks, yTicks);
  body += `<g clip-path="url(#plot)">${pieces.map((pts) => s.polyline(pts, 'curve', p.box)).join('')}</g>`;
  const descParts = [w.graph(tickText(x0), tickText(x1))];
  let words;
  if (kind) {
    // The pole the program hit, or the typed x, marked with the report's
    // kind beside the line, near its top where that is free.
    const at = p.px(p.clampX(x));
    body += s.line(at, 10, at, 230, 'fault-line');
    const places = [];
    for (let y = 24; y <= 220; y += 12) places.push({ x: at + 4, y, anchor: 'start' }, { x: at - 4, y, anchor: 'end' });
    words = () => s.label(kind, 'label fault-label', places, { x: at, y: 24 });
    descParts.push(w.fault(shownX, kind));
  } else {
    const yShown = printed[1];
    const label = `(${shorten(shownX)}, ${shorten(yShown)})`;
    let point;
    if (p.inside(x, yPrinted)) {
      point = { cx: p.px(x), cy: p.py(yPrinted) };
      body += s.marker(point.cx, point.cy, 4.5, 'point');
    } else {
      point = edgePoint(s, p, x, yPrinted, 4.5, 'point');
      body += point.markup;
      descParts.push(BEYOND[lang]);
    }
    // A label too wide to find room in one line goes in two.
    const forms = [label, [`(${shorten(shownX)},`, `${shorten(yShown)})`]];
    words = () => s.labelOneOf(forms, 'label point-label', (form) => around(point.cx, point.cy, 4.5, 'point-label', form), { x: point.cx, y: point.cy, r: 4.5 });
    descParts.splice(1, 0, w.point(shownX, yShown));
  }
  // The words last, where they cover none of the marks.
  body += p.axisWords(s, ticks, yTicks) + words();
  return { kind: 'piecewise', width: 346, height: 250, title: w.title, desc: descParts.join(' '), body };
}
