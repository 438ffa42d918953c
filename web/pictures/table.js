// abstable's picture: the table's points, as the program printed them, on
// the V of y = |x + 3|.
import { plane, scene } from './svg.js';

const WORDS = {
  en: {
    title: 'abstable: the table of y = |x + 3|',
    table: (n, first, last) =>
      `The table's ${n} points, from ${first} to ${last}, lie on the V of y = |x + 3|, its vertex at x = −3.`,
  },
  ru: {
    title: 'abstable: таблица y = |x + 3|',
    table: (n, first, last) =>
      `${n} точек таблицы, от ${first} до ${last}, лежат на «галочке» y = |x + 3| с вершиной в x = −3.`,
  },
};

export function table(run, lang) {
  const w = WORDS[lang];
  const rows = [...run.output.replace(/\r/g, '').matchAll(/^\s*(-?\d+\.\d+)\s*\|\s*(-?\d+\.\d+)\s*$/gm)].map((m) => ({
    xText: m[1],
    yText: m[2],
    x: Number(m[1]),
    y: Number(m[2]),
  }));
  if (rows.length === 0) return null;
  const s = scene(336, 230);
  const p = plane({ x0: -11, x1: 11, y0: -1, y1: 15, left: 24, top: 10, width: 300, height: 200 });
  const xTicks = [-10, -5, 5, 10];
  const yTicks = [5, 10];
  let body = p.axes(s, xTicks, yTicks);
  body += s.polyline([-11, -3, 11].map((x) => [p.px(x), p.py(Math.abs(x + 3))]), 'curve');
  for (const r of rows) {
    if (p.inside(r.x, r.y)) body += s.marker(p.px(r.x), p.py(r.y), 4, 'point');
  }
  // The words last, where they cover none of the marks: the vertex's name
  // inside the V above it.
  body += p.axisWords(s, xTicks, yTicks);
  const vx = p.px(-3);
  const vy = p.py(0);
  const vertex = [16, 22, 28, 34, 40].map((d) => ({ x: vx, y: vy - d, anchor: 'middle' }));
  body += s.label('x = −3', 'label', vertex, { x: vx, y: vy - 22 });
  const pair = (r) => `(${r.xText}, ${r.yText})`;
  const desc = w.table(rows.length, pair(rows[0]), pair(rows[rows.length - 1]));
  return { kind: 'abstable', width: 336, height: 230, title: w.title, desc, body };
}
