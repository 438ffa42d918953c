// What every picture is drawn with: SVG markup for text, lines and a plane
// with axes, a scene that keeps what is drawn so that words go where they
// cover nothing, and the marker with its arrow for a point beyond the drawn
// range.

export const escape = (text) =>
  String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

export const fixed = (n) => Number(n.toFixed(2));

// An SVG with its title and description, which say in words what it shows:
// the title is its name and the description describes it, so that a screen
// reader reads each once.
export function svg(kind, width, height, title, desc, body) {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" class="picture picture-${kind}" viewBox="0 0 ${width} ${height}" ` +
    `role="img" aria-labelledby="picture-title" aria-describedby="picture-desc">` +
    `<title id="picture-title">${escape(title)}</title><desc id="picture-desc">${escape(desc)}</desc>` +
    `${body}</svg>`
  );
}

export const text = (x, y, content, cls = 'label', anchor = 'middle') =>
  `<text x="${fixed(x)}" y="${fixed(y)}" class="${cls}" text-anchor="${anchor}">${escape(content)}</text>`;

export const line = (x1, y1, x2, y2, cls) =>
  `<line x1="${fixed(x1)}" y1="${fixed(y1)}" x2="${fixed(x2)}" y2="${fixed(y2)}" class="${cls}"/>`;

export const tickText = (t) => String(t).replace('-', '−');

// A typed number short enough for a label: a whole part of more than seven
// digits keeps its first four and its last, a fraction of more than four
// digits its first four and its last, an exponent of more than four digits
// its first two and its last; the ellipsis marks every cut. The words of the
// picture (its <desc>) give the number whole.
export function shorten(number) {
  const m = /^([+-]?)(\d*)(\.?)(\d*)(?:([eE][+-]?)(\d*))?$/.exec(number);
  if (!m) return number.length > 12 ? `${number.slice(0, 8)}…${number.slice(-1)}` : number;
  const [, sign, whole, point, fraction, e = '', exponent = ''] = m;
  const cut = (digits, limit, head) => (digits.length > limit ? `${digits.slice(0, head)}…${digits.slice(-1)}` : digits);
  return sign + cut(whole, 7, 4) + point + cut(fraction, 4, 4) + e + cut(exponent, 4, 2);
}

// The labels' font is monospace (style.css: #picture .picture-ringtest and
// the others): DejaVu Sans Mono, Menlo and Liberation Mono advance 0.6 em a
// character, Consolas 0.55 em. A word's box is estimated a little wider and
// taller than any of them draws it, from its baseline: ascent 0.95 em,
// descent 0.3 em; the lines of a word in more than one line are 1.3 em
// apart.
const ADVANCE = 0.62;
const ASCENT = 0.95;
const DESCENT = 0.3;
const LINE = 1.3;
// The font sizes of style.css: .label 10px, the point's and the fault's 11px.
const sizeOf = (cls) => (/point-label|fault-label/.test(cls) ? 11 : 10);
// The room kept free around a word.
const PAD = 2;

// The box of a word (a text, or its lines in an array) whose first line
// stands on the baseline y.
export function textBox(x, y, content, cls, anchor) {
  const size = sizeOf(cls);
  const lines = [].concat(content);
  const width = Math.max(...lines.map((l) => [...String(l)].length)) * ADVANCE * size;
  const x0 = anchor === 'start' ? x : anchor === 'end' ? x - width : x - width / 2;
  return { x0, y0: y - ASCENT * size, x1: x0 + width, y1: y + (DESCENT + (lines.length - 1) * LINE) * size };
}

// The part of the segment s = [x1, y1, x2, y2] inside the box, or null
// (Liang–Barsky).
export function clipSegment([x1, y1, x2, y2], box) {
  let t0 = 0;
  let t1 = 1;
  const dx = x2 - x1;
  const dy = y2 - y1;
  for (const [p, q] of [
    [-dx, x1 - box.x0],
    [dx, box.x1 - x1],
    [-dy, y1 - box.y0],
    [dy, box.y1 - y1],
  ]) {
    if (p === 0) {
      if (q < 0) return null;
    } else if (p < 0) t0 = Math.max(t0, q / p);
    else t1 = Math.min(t1, q / p);
  }
  return t0 <= t1 ? [x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy] : null;
}

const overlaps = (a, b) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

// Whether a circle's outline passes through the box.
function outlineCrosses({ cx, cy, r }, box) {
  const nearX = Math.max(box.x0, Math.min(cx, box.x1));
  const nearY = Math.max(box.y0, Math.min(cy, box.y1));
  const farX = Math.max(Math.abs(cx - box.x0), Math.abs(cx - box.x1));
  const farY = Math.max(Math.abs(cy - box.y0), Math.abs(cy - box.y1));
  return Math.hypot(nearX - cx, nearY - cy) <= r && r <= Math.hypot(farX, farY);
}

// A picture of width × height being drawn: each mark drawn through it is
// kept (lines, curves, circles' outlines, point markers, words), and each
// word is put at the first of its places that lies inside the picture and
// covers nothing kept.
export function scene(width, height) {
  const boxes = [];
  const words = [];
  const segments = [];
  const outlines = [];
  const padded = (b) => ({ x0: b.x0 - PAD, y0: b.y0 - PAD, x1: b.x1 + PAD, y1: b.y1 + PAD });
  const within = (b) => b.x0 >= 1 && b.y0 >= 1 && b.x1 <= width - 1 && b.y1 <= height - 1;
  const free = (b) => {
    if (!within(b)) return false;
    const room = padded(b);
    return (
      !boxes.some((o) => overlaps(room, o)) &&
      !segments.some((s) => clipSegment(s, room)) &&
      !outlines.some((c) => outlineCrosses(c, room))
    );
  };
  const keepSegments = (points, clip) => {
    for (let i = 1; i < points.length; i++) {
      const s = [...points[i - 1], ...points[i]];
      const kept = clip ? clipSegment(s, clip) : s;
      if (kept) segments.push(kept);
    }
  };
  // The thin line from a point's marker (radius r) to its word's box, when
  // the word had to go farther off: it starts past the marker and stops
  // short of the box, and it may cross no other word.
  const leaderTo = (near, box) => {
    const tx = Math.max(box.x0, Math.min(near.x, box.x1));
    const ty = Math.max(box.y0, Math.min(near.y, box.y1));
    const d = Math.hypot(tx - near.x, ty - near.y);
    if (d <= near.r + 14) return null;
    const ux = (tx - near.x) / d;
    const uy = (ty - near.y) / d;
    return [near.x + ux * (near.r + 2), near.y + uy * (near.r + 2), tx - ux * PAD, ty - uy * PAD];
  };
  // A leader is free where it crosses no word and does not run along a
  // line already drawn (where it could not be seen): its middle is off
  // every line.
  const leaderFree = (leader) => {
    if (!leader) return true;
    const mid = { x: (leader[0] + leader[2]) / 2, y: (leader[1] + leader[3]) / 2 };
    const spot = { x0: mid.x - 2, y0: mid.y - 2, x1: mid.x + 2, y1: mid.y + 2 };
    return !words.some((o) => clipSegment(leader, o)) && !segments.some((seg) => clipSegment(seg, spot));
  };
  // The places tried, in order, then (for a word with a point to be near)
  // every place of the picture no farther than reach from that point, the
  // nearest first; null when none is free.
  function search(content, cls, places, near, reach = Infinity) {
    for (const { x, y, anchor = 'start' } of places) {
      const box = textBox(x, y, content, cls, anchor);
      if (free(box)) return { x, y, anchor, box };
    }
    if (near) {
      const probe = textBox(0, 0, content, cls, 'start');
      const w = probe.x1 - probe.x0;
      const found = [];
      for (let x = 1; x + w <= width - 1; x += 2) {
        for (let y = 1 - probe.y0; y + probe.y1 <= height - 1; y += 2) {
          const dx = Math.max(x - near.x, 0, near.x - x - w);
          const dy = Math.max(y + probe.y0 - near.y, 0, near.y - y - probe.y1);
          const d = Math.hypot(dx, dy);
          if (d <= reach) found.push({ x, y, d });
        }
      }
      found.sort((a, b) => a.d - b.d);
      for (const { x, y } of found) {
        const box = textBox(x, y, content, cls, 'start');
        if (free(box) && (near.r === undefined || leaderFree(leaderTo(near, box)))) return { x, y, anchor: 'start', box };
      }
    }
    return null;
  }
  // Nowhere free: the first place that stays inside the picture.
  function inside(content, cls, places) {
    for (const { x, y, anchor = 'start' } of places) {
      const box = textBox(x, y, content, cls, anchor);
      if (within(box)) return { x, y, anchor, box };
    }
    const { x, y, anchor = 'start' } = places[0];
    return { x, y, anchor, box: textBox(x, y, content, cls, anchor) };
  }
  function put(content, cls, { x, y, anchor, box }, near) {
    boxes.push(box);
    words.push(box);
    const size = sizeOf(cls);
    const lines = [].concat(content);
    const markup = lines.map((l, i) => text(x, y + i * LINE * size, l, cls, anchor)).join('');
    const leader = near && near.r !== undefined ? leaderTo(near, box) : null;
    if (!leader) return markup;
    segments.push(leader);
    return line(...leader, 'leader') + markup;
  }
  return {
    width,
    height,
    line(x1, y1, x2, y2, cls) {
      segments.push([x1, y1, x2, y2]);
      return line(x1, y1, x2, y2, cls);
    },
    // A polyline of [x, y] points; with clip (a box), only what shows in it
    // is kept.
    polyline(points, cls, clip) {
      keepSegments(points, clip);
      return `<polyline points="${points.map(([x, y]) => `${fixed(x)},${fixed(y)}`).join(' ')}" class="${cls}"/>`;
    },
    polygon(points, cls) {
      keepSegments([...points, points[0]]);
      return `<polygon points="${points.map(([x, y]) => `${fixed(x)},${fixed(y)}`).join(' ')}" class="${cls}"/>`;
    },
    outline(cx, cy, r, cls) {
      outlines.push({ cx, cy, r });
      return `<circle cx="${fixed(cx)}" cy="${fixed(cy)}" r="${fixed(r)}" class="${cls}"/>`;
    },
    marker(cx, cy, r, cls) {
      boxes.push({ x0: cx - r - 1, y0: cy - r - 1, x1: cx + r + 1, y1: cy + r + 1 });
      return `<circle cx="${fixed(cx)}" cy="${fixed(cy)}" r="${r}" class="${cls}"/>`;
    },
    // A word (a text, or its lines in an array) at the first free place
    // of places ({ x, y (its first baseline), anchor }), else the nearest
    // free place to near ({ x, y }) when given, else the first place inside
    // the picture. With near.r, near is a point's marker of that radius,
    // and a word put farther off than its places gets a leader line to it.
    label(content, cls, places, near) {
      const found = search(content, cls, places, near) || inside(content, cls, places);
      return put(content, cls, found, near);
    },
    // The first of the words' forms (each a text or lines) that finds a
    // free place (placesOf(form) gives its places), else the first form at
    // its first place inside the picture.
    labelOneOf(forms, cls, placesOf, near) {
      for (const form of forms) {
        const found = search(form, cls, placesOf(form), near);
        if (found) return put(form, cls, found, near);
      }
      return put(forms[0], cls, inside(forms[0], cls, placesOf(forms[0])), near);
    },
    // A tick's number: at the first free place of places, else at a free
    // place no farther than reach from near, else left out (the tick stays).
    tickLabel(content, cls, places, near, reach) {
      const found = search(content, cls, places, near, reach);
      return found ? put(content, cls, found) : '';
    },
  };
}

// The places of a word (a text or its lines) beside a point drawn with
// radius r: right above, right below, left above, left below, right, left,
// above, below, each first close by and then farther away.
export function around(x, y, r, cls, content = '') {
  const size = sizeOf(cls);
  const more = ([].concat(content).length - 1) * LINE * size;
  const places = [];
  for (const gap of [r + 3, r + 10, r + 20]) {
    const d = gap * 0.75;
    const above = y - d - DESCENT * size - more;
    const below = y + d + ASCENT * size;
    const middle = y + ((ASCENT - DESCENT) / 2) * size - more / 2;
    places.push(
      { x: x + d, y: above, anchor: 'start' },
      { x: x + d, y: below, anchor: 'start' },
      { x: x - d, y: above, anchor: 'end' },
      { x: x - d, y: below, anchor: 'end' },
      { x: x + gap, y: middle, anchor: 'start' },
      { x: x - gap, y: middle, anchor: 'end' },
      { x, y: y - gap - DESCENT * size - more, anchor: 'middle' },
      { x, y: y + gap + ASCENT * size, anchor: 'middle' },
    );
  }
  return places;
}

// A plane: maps numbers to the picture's points, draws axes with ticks
// through a scene.
export function plane({ x0, x1, y0, y1, left = 30, top = 12, width, height }) {
  const sx = width / (x1 - x0);
  const sy = height / (y1 - y0);
  const px = (x) => left + (x - x0) * sx;
  const py = (y) => top + (y1 - y) * sy;
  const inside = (x, y) => x >= x0 && x <= x1 && y >= y0 && y <= y1;
  const clampX = (x) => Math.min(x1, Math.max(x0, x));
  const clampY = (y) => Math.min(y1, Math.max(y0, y));
  const box = { x0: left, y0: top, x1: left + width, y1: top + height };
  // The axes and their ticks, drawn first (axes), and their names and the
  // ticks' numbers, placed once every other mark is drawn (axisWords): each
  // tick's number goes below (beside) its tick, or off to one side where a
  // mark passes there, or above (on the other side).
  const ax = () => px(clampX(0));
  const ay = () => py(clampY(0));
  function axes(s, xTicks, yTicks) {
    let out = s.line(left, ay(), left + width, ay(), 'axis') + s.line(ax(), top, ax(), top + height, 'axis');
    for (const t of xTicks) out += s.line(px(t), ay() - 3, px(t), ay() + 3, 'tick');
    for (const t of yTicks) out += s.line(ax() - 3, py(t), ax() + 3, py(t), 'tick');
    return out;
  }
  function axisWords(s, xTicks, yTicks) {
    const size = 10;
    const clear = 3 + PAD + 0.5; // past the tick's end and the room kept free
    const below = ay() + clear + ASCENT * size;
    const above = ay() - clear - DESCENT * size;
    const middle = (y) => y + ((ASCENT - DESCENT) / 2) * size;
    const off = PAD + 0.5;
    const xName = [];
    const yName = [];
    for (const more of [0, 6, 12]) {
      xName.push(
        { x: left + width - 2, y: ay() - off - more - DESCENT * size, anchor: 'end' },
        { x: left + width - 2, y: ay() + off + more + ASCENT * size, anchor: 'end' },
      );
      yName.push(
        { x: ax() + off + more, y: top + ASCENT * size, anchor: 'start' },
        { x: ax() - off - more, y: top + ASCENT * size, anchor: 'end' },
      );
    }
    let out = s.label('x', 'label axis-name', xName) + s.label('y', 'label axis-name', yName);
    // Each tick's number: first close to its tick, then a little farther
    // off (past a point's marker drawn on the axis).
    for (const t of xTicks) {
      const x = px(t);
      const places = [];
      for (const more of [0, 6]) {
        places.push(
          { x, y: below + more, anchor: 'middle' },
          { x: x + off, y: below + more, anchor: 'start' },
          { x: x - off, y: below + more, anchor: 'end' },
          { x, y: above - more, anchor: 'middle' },
          { x: x + off, y: above - more, anchor: 'start' },
          { x: x - off, y: above - more, anchor: 'end' },
        );
      }
      out += s.tickLabel(tickText(t), 'label', places, { x, y: ay() }, 16);
    }
    for (const t of yTicks) {
      const y = py(t);
      const places = [];
      for (const more of [0, 6]) {
        places.push(
          { x: ax() - clear - more, y: middle(y), anchor: 'end' },
          { x: ax() - off, y: y - off - more - DESCENT * size, anchor: 'end' },
          { x: ax() - off, y: y + off + more + ASCENT * size, anchor: 'end' },
          { x: ax() + clear + more, y: middle(y), anchor: 'start' },
          { x: ax() + off, y: y - off - more - DESCENT * size, anchor: 'start' },
          { x: ax() + off, y: y + off + more + ASCENT * size, anchor: 'start' },
        );
      }
      out += s.tickLabel(tickText(t), 'label', places, { x: ax(), y }, 16);
    }
    return out;
  }
  return { x0, x1, y0, y1, sx, sy, px, py, inside, clampX, clampY, box, axes, axisWords };
}

// The sentence on a point drawn at the edge.
export const BEYOND = {
  en: 'The point is beyond the drawn range: it is shown at the edge, with an arrow.',
  ru: 'Точка за пределами рисунка: она показана у края, со стрелкой.',
};

// A point (x, y) beyond the plane's range, drawn at its edge: the marker of
// radius r (class cls) just inside the edge, and an arrow from it out to
// the edge, towards where the point really is. A point beyond in one
// coordinate keeps the other; beyond in both, it lies on the line from the
// middle of the plane to the point (an infinite coordinate outweighs a
// finite one). Returns { markup, cx, cy }.
export function edgePoint(s, p, x, y, r, cls) {
  const inX = x >= p.x0 && x <= p.x1;
  const inY = y >= p.y0 && y <= p.y1;
  const inset = r + 18;
  const room = { x0: p.box.x0 + inset, y0: p.box.y0 + inset, x1: p.box.x1 - inset, y1: p.box.y1 - inset };
  let cx;
  let cy;
  let ux;
  let uy;
  if (inX) {
    cx = p.px(x);
    ux = 0;
    uy = y > p.y1 ? -1 : 1;
    cy = uy < 0 ? room.y0 : room.y1;
  } else if (inY) {
    cy = p.py(y);
    uy = 0;
    ux = x > p.x1 ? 1 : -1;
    cx = ux > 0 ? room.x1 : room.x0;
  } else {
    const midX = (p.x0 + p.x1) / 2;
    const midY = (p.y0 + p.y1) / 2;
    const infinite = !Number.isFinite(x) || !Number.isFinite(y);
    // The way to the point, in the range's widths (so that no value grows
    // past the doubles), then in the picture's units.
    let wx = infinite ? (Number.isFinite(x) ? 0 : Math.sign(x)) : (x - midX) / (p.x1 - p.x0);
    let wy = infinite ? (Number.isFinite(y) ? 0 : Math.sign(y)) : (y - midY) / (p.y1 - p.y0);
    const m = Math.max(Math.abs(wx), Math.abs(wy));
    wx = (wx / m) * (p.x1 - p.x0) * p.sx;
    wy = -(wy / m) * (p.y1 - p.y0) * p.sy;
    const n = Math.hypot(wx, wy);
    ux = wx / n;
    uy = wy / n;
    const fromX = p.px(midX);
    const fromY = p.py(midY);
    const t = Math.min(
      ux > 0 ? (room.x1 - fromX) / ux : ux < 0 ? (room.x0 - fromX) / ux : Infinity,
      uy > 0 ? (room.y1 - fromY) / uy : uy < 0 ? (room.y0 - fromY) / uy : Infinity,
    );
    cx = fromX + ux * t;
    cy = fromY + uy * t;
  }
  const backX = cx + ux * (r + 3);
  const backY = cy + uy * (r + 3);
  const tipX = cx + ux * (inset - 2);
  const tipY = cy + uy * (inset - 2);
  const wing = (side) => [tipX - ux * 7 - uy * 4 * side, tipY - uy * 7 + ux * 4 * side];
  const markup =
    `<g class="edge-arrow">${s.line(backX, backY, tipX - ux * 4, tipY - uy * 4, 'arrow')}` +
    `${s.polygon([[tipX, tipY], wing(1), wing(-1)], 'arrow-head')}</g>` +
    s.marker(cx, cy, r, cls);
  return { markup, cx, cy };
}
