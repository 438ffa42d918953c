// What every picture is drawn with: SVG markup for text, lines and a plane
// with axes, and the arrow that points at a point beyond the drawn range.

export const escape = (text) =>
  String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

export const fixed = (n) => Number(n.toFixed(2));

// An SVG with its title and description, which say in words what it shows.
export function svg(kind, width, height, title, desc, body) {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" class="picture picture-${kind}" viewBox="0 0 ${width} ${height}" ` +
    `role="img" aria-labelledby="picture-title picture-desc">` +
    `<title id="picture-title">${escape(title)}</title><desc id="picture-desc">${escape(desc)}</desc>` +
    `${body}</svg>`
  );
}

export const text = (x, y, content, cls = 'label', anchor = 'middle') =>
  `<text x="${fixed(x)}" y="${fixed(y)}" class="${cls}" text-anchor="${anchor}">${escape(content)}</text>`;

export const line = (x1, y1, x2, y2, cls) =>
  `<line x1="${fixed(x1)}" y1="${fixed(y1)}" x2="${fixed(x2)}" y2="${fixed(y2)}" class="${cls}"/>`;

export const tickText = (t) => String(t).replace('-', '−');

// A plane: maps numbers to the picture's points, draws axes with ticks.
export function plane({ x0, x1, y0, y1, left = 30, top = 12, width, height }) {
  const sx = width / (x1 - x0);
  const sy = height / (y1 - y0);
  const px = (x) => left + (x - x0) * sx;
  const py = (y) => top + (y1 - y) * sy;
  const inside = (x, y) => x >= x0 && x <= x1 && y >= y0 && y <= y1;
  const clampX = (x) => Math.min(x1, Math.max(x0, x));
  const clampY = (y) => Math.min(y1, Math.max(y0, y));
  function axes(xTicks, yTicks) {
    let out = '';
    const ax = px(clampX(0));
    const ay = py(clampY(0));
    out += line(left, ay, left + width, ay, 'axis') + line(ax, top, ax, top + height, 'axis');
    out += text(left + width - 2, ay - 5, 'x', 'label axis-name', 'end') + text(ax + 6, top + 9, 'y', 'label axis-name', 'start');
    for (const t of xTicks) out += line(px(t), ay - 3, px(t), ay + 3, 'tick') + text(px(t), ay + 14, tickText(t));
    for (const t of yTicks) out += line(ax - 3, py(t), ax + 3, py(t), 'tick') + text(ax - 5, py(t) + 4, tickText(t), 'label', 'end');
    return out;
  }
  return { px, py, inside, clampX, clampY, axes };
}

// The sentence on a point drawn at the edge.
export const BEYOND = {
  en: 'The point is beyond the drawn range: it is shown at the edge, with an arrow.',
  ru: 'Точка за пределами рисунка: она показана у края, со стрелкой.',
};

// An arrow from a point at the picture's edge towards where the point
// really is, with its coordinates.
export function edgeArrow(p, x, y, label) {
  const ex = p.clampX(x);
  const ey = p.clampY(y);
  const dx = Math.sign(x - ex);
  const dy = Math.sign(y - ey);
  const cx = p.px(ex);
  const cy = p.py(ey);
  const tipX = cx - dx * 2;
  const tipY = cy + dy * 2;
  const backX = tipX - dx * 14;
  const backY = tipY + dy * 14;
  const norm = Math.hypot(dx, dy) || 1;
  const ux = dx / norm;
  const uy = -dy / norm;
  const wing = (s) => `${fixed(tipX - ux * 7 + uy * 4 * s)},${fixed(tipY - uy * 7 - ux * 4 * s)}`;
  return (
    `<g class="edge-arrow">${line(backX, backY, tipX, tipY, 'arrow')}` +
    `<polygon points="${fixed(tipX)},${fixed(tipY)} ${wing(1)} ${wing(-1)}" class="arrow-head"/>` +
    `${text(backX - dx * 4, backY + (dy > 0 ? 16 : dy < 0 ? -8 : 16), label, 'label point-label', dx > 0 ? 'end' : dx < 0 ? 'start' : 'middle')}</g>`
  );
}
