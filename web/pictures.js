// The picture of what a run's dialogue was about, as SVG markup: the ring
// and point A (ringtest), the graph with its jump and poles (piecewise),
// the table's V (abstable), the byte cells of the six types (typeshow).
// Each is drawn from the run alone: the answers as the program read them
// and the lines it printed. The result shown is always the program's (its
// verdict, its y, its table, its printed values); the page computes only
// positions and, for orientation, the curves the exercises are about.
//
// picture(run, lang) -> { svg, title, desc } or null when the run has
// nothing to draw (a program without a picture, a run that ended before
// its numbers were read).
//   run: { program, input, output, report }: input is what the program
//   read, output its standard output, report its standard error, all as
//   text with the programs' CR LF.
//   lang: 'en' or 'ru', the language of the title and the description.
//
// The page loads this file after the first prompt shows, as the classic
// script pictures.js (consolePictures.picture), so it never delays it.

const W = {
  en: {
    ringTitle: 'ringtest: the ring 0.25 < x² + y² < 1 and point A',
    inside: (x, y) => `Point A (${x}, ${y}) lies inside the ring 0.25 < x² + y² < 1, as the program says.`,
    outside: (x, y) => `Point A (${x}, ${y}) lies outside the ring 0.25 < x² + y² < 1, as the program says.`,
    ringBounds: 'Both circles are open bounds, drawn dashed: a point on them is outside.',
    beyond: 'The point is beyond the drawn range: it is shown at the edge, with an arrow.',
    graphTitle: 'piecewise: the graph of y = z/(z + 1) + z + 2.5x',
    graph: (from, to) =>
      `The graph of y for x from ${from} to ${to}: z = 3.5x for x ≥ −2 and z = x + 1.5 below, so y jumps at x = −2; the poles where z = −1, at x = −2/7 and x = −2.5, are dashed.`,
    point: (x, y) => `The program's point: x = ${x}, y = ${y}.`,
    fault: (x, kind) => `At x = ${x} the program stopped with ${kind}, and printed no y.`,
    tableTitle: 'abstable: the table of y = |x + 3|',
    table: (n, first, last) =>
      `The table's ${n} points, from ${first} to ${last}, lie on the V of y = |x + 3|, its vertex at x = −3.`,
    typesTitle: 'typeshow: how the six types hold the values',
    types: 'How each type holds its value, byte by byte in memory order:',
    bytes: (n) => (n === 1 ? '1 byte' : `${n} bytes`),
    unknownBits: 'its bits are not determined by the printed value',
    fields: {
      sign: 'sign',
      exponent: (n) => `exponent, ${n} bits`,
      significand: (n) => `significand, ${n} bits`,
      integer: 'integer bit',
      fraction: (n) => `fraction, ${n} bits`,
    },
  },
  ru: {
    ringTitle: 'ringtest: кольцо 0,25 < x² + y² < 1 и точка A',
    inside: (x, y) => `Точка A (${x}, ${y}) лежит в кольце 0,25 < x² + y² < 1, как и сказала программа.`,
    outside: (x, y) => `Точка A (${x}, ${y}) лежит вне кольца 0,25 < x² + y² < 1, как и сказала программа.`,
    ringBounds: 'Обе окружности — открытые границы, они пунктирные: точка на них лежит вне кольца.',
    beyond: 'Точка за пределами рисунка: она показана у края, со стрелкой.',
    graphTitle: 'piecewise: график y = z/(z + 1) + z + 2,5x',
    graph: (from, to) =>
      `График y при x от ${from} до ${to}: z = 3,5x при x ≥ −2 и z = x + 1,5 левее, поэтому в x = −2 у y скачок; полюсы, где z = −1, в x = −2/7 и x = −2,5, пунктирные.`,
    point: (x, y) => `Точка программы: x = ${x}, y = ${y}.`,
    fault: (x, kind) => `При x = ${x} программа остановилась с ${kind} и не вывела y.`,
    tableTitle: 'abstable: таблица y = |x + 3|',
    table: (n, first, last) =>
      `${n} точек таблицы, от ${first} до ${last}, лежат на «галочке» y = |x + 3| с вершиной в x = −3.`,
    typesTitle: 'typeshow: как шесть типов хранят значения',
    types: 'Как каждый тип хранит значение, байт за байтом в порядке памяти:',
    bytes: (n) => (n === 1 ? '1 байт' : n < 5 ? `${n} байта` : `${n} байт`),
    unknownBits: 'выведенное значение не определяет его биты',
    fields: {
      sign: 'знак',
      exponent: (n) => `порядок, ${n} бит`,
      significand: (n) => `мантисса, ${n} бита`,
      integer: 'целый бит',
      fraction: (n) => `дробная часть, ${n} бита`,
    },
  },
};

// --- what the run said ------------------------------------------------------

// The lines the program read, without their line ends.
function answers(run) {
  return run.input.split('\n').map((line) => line.replace(/\r$/, ''));
}

// The kind of the failure report on standard error ("EZeroDivide"), or null.
function faultKind(run) {
  const match = /^Exception (\w+) in module /m.exec(run.report || '');
  return match ? match[1] : null;
}

// A number as the programs read it, for placing it on a picture: JS
// reads the same decimal forms (an optional sign, digits, a point, an
// exponent) to the nearest double, which is near enough to draw.
function position(text) {
  const trimmed = text.trim();
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return NaN;
  return Number(trimmed);
}

// --- drawing ----------------------------------------------------------------

const escape = (text) =>
  String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

const fixed = (n) => Number(n.toFixed(2));

// An SVG with its title and description, which say in words what it shows.
function svg(kind, width, height, title, desc, body) {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" class="picture picture-${kind}" viewBox="0 0 ${width} ${height}" ` +
    `role="img" aria-labelledby="picture-title picture-desc">` +
    `<title id="picture-title">${escape(title)}</title><desc id="picture-desc">${escape(desc)}</desc>` +
    `${body}</svg>`
  );
}

const text = (x, y, content, cls = 'label', anchor = 'middle') =>
  `<text x="${fixed(x)}" y="${fixed(y)}" class="${cls}" text-anchor="${anchor}">${escape(content)}</text>`;

const line = (x1, y1, x2, y2, cls) =>
  `<line x1="${fixed(x1)}" y1="${fixed(y1)}" x2="${fixed(x2)}" y2="${fixed(y2)}" class="${cls}"/>`;

// A plane: maps numbers to the picture's points, draws axes with ticks.
function plane({ x0, x1, y0, y1, left = 30, top = 12, width, height }) {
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

const tickText = (t) => String(t).replace('-', '−');

// An arrow from a point at the picture's edge towards where the point
// really is, with its coordinates.
function edgeArrow(p, x, y, label) {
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

// --- ringtest ---------------------------------------------------------------

function ring(run, w) {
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
  const desc = [w[verdict](shownX, shownY), w.ringBounds, beyond ? w.beyond : ''].filter(Boolean).join(' ');
  return { kind: 'ringtest', width: 300, height: 300, title: w.ringTitle, desc, body };
}

// --- piecewise --------------------------------------------------------------

const zOf = (x) => (x >= -2 ? 3.5 * x : x + 1.5);
const yOf = (x) => {
  const z = zOf(x);
  return z / (z + 1) + z + 2.5 * x;
};

function piecewise(run, w) {
  const [xText = ''] = answers(run);
  const kind = faultKind(run);
  const printed = /^y=\s*(\S+)\s*$/m.exec(run.output.replace(/\r/g, ''));
  if (!printed && !kind) return null;
  const x = position(xText);
  if (!Number.isFinite(x)) return null;
  const shownX = xText.trim();
  // The range: the jump and both poles, and the typed x when it is near.
  const near = Math.abs(x) <= 20;
  const x0 = near ? Math.min(-4, Math.floor(x) - 1) : -4;
  const x1 = near ? Math.max(2, Math.ceil(x) + 1) : 2;
  const yPrinted = printed ? Number(printed[1]) : NaN;
  const limit = Math.max(12, near && Number.isFinite(yPrinted) ? Math.min(Math.abs(yPrinted) * 1.2, 200) : 0);
  const p = plane({ x0, x1, y0: -limit, y1: limit, left: 36, top: 10, width: 300, height: 220 });
  // The curve, in pieces that stop at the jump and near the poles.
  const pieces = [];
  let piece = [];
  const steps = 600;
  for (let i = 0; i <= steps; i++) {
    const xi = x0 + ((x1 - x0) * i) / steps;
    const prev = i > 0 ? x0 + ((x1 - x0) * (i - 1)) / steps : xi;
    const crossesJump = prev < -2 && xi >= -2;
    const yi = yOf(xi);
    if (crossesJump || !Number.isFinite(yi) || Math.abs(yi) > limit * 1.5) {
      if (piece.length > 1) pieces.push(piece);
      piece = [];
      if (!Number.isFinite(yi) || Math.abs(yi) > limit * 1.5) continue;
    }
    piece.push(`${fixed(p.px(xi))},${fixed(p.py(p.clampY(yi)))}`);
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
    if (pole > x0 && pole < x1) body += line(p.px(pole), 10, p.px(pole), 230, 'pole');
  }
  body += line(p.px(-2), p.py(p.clampY(yOf(-2.0000001))), p.px(-2), p.py(p.clampY(yOf(-2))), 'jump');
  body += p.axes(ticks, yTicks);
  body += `<g clip-path="url(#plot)">${pieces.map((pts) => `<polyline points="${pts.join(' ')}" class="curve"/>`).join('')}</g>`;
  const descParts = [w.graph(tickText(x0), tickText(x1))];
  if (kind) {
    // The pole the program hit, or the typed x, marked with the report's kind.
    const at = p.px(p.clampX(x));
    body += line(at, 10, at, 230, 'fault-line') + text(at + 4, 24, kind, 'label fault-label', 'start');
    descParts.push(w.fault(shownX, kind));
  } else {
    const yShown = printed[1];
    const label = `(${shownX}, ${yShown})`;
    if (p.inside(x, yPrinted)) {
      const ax = p.px(x);
      const ay = p.py(yPrinted);
      body += `<circle cx="${fixed(ax)}" cy="${fixed(ay)}" r="4.5" class="point"/>` + text(ax + 7, ay - 7, label, 'label point-label', ax > 260 ? 'end' : 'start');
    } else {
      body += edgeArrow(p, x, yPrinted, label);
      descParts.push(w.beyond);
    }
    descParts.splice(1, 0, w.point(shownX, yShown));
  }
  return { kind: 'piecewise', width: 346, height: 250, title: w.graphTitle, desc: descParts.join(' '), body };
}

// --- abstable ---------------------------------------------------------------

function table(run, w) {
  const rows = [...run.output.replace(/\r/g, '').matchAll(/^\s*(-?\d+\.\d+)\s*\|\s*(-?\d+\.\d+)\s*$/gm)].map((m) => ({
    xText: m[1],
    yText: m[2],
    x: Number(m[1]),
    y: Number(m[2]),
  }));
  if (rows.length === 0) return null;
  const p = plane({ x0: -11, x1: 11, y0: -1, y1: 15, left: 24, top: 10, width: 300, height: 200 });
  let body = p.axes([-10, -5, 5, 10], [5, 10, 15].filter((t) => t < 15));
  body += `<polyline class="curve" points="${[-11, -3, 11].map((x) => `${fixed(p.px(x))},${fixed(p.py(Math.abs(x + 3)))}`).join(' ')}"/>`;
  for (const r of rows) {
    if (p.inside(r.x, r.y)) body += `<circle cx="${fixed(p.px(r.x))}" cy="${fixed(p.py(r.y))}" r="4" class="point"/>`;
  }
  body += text(p.px(-3), p.py(0) - 22, 'x = −3', 'label', 'middle');
  const pair = (r) => `(${r.xText}, ${r.yText})`;
  const desc = w.table(rows.length, pair(rows[0]), pair(rows[rows.length - 1]));
  return { kind: 'abstable', width: 336, height: 230, title: w.tableTitle, desc, body };
}

// --- typeshow ---------------------------------------------------------------

// Two's complement bytes of an integer in memory order (least significant first).
function integerBytes(value, size) {
  const bits = BigInt(size * 8);
  let v = BigInt.asUintN(Number(bits), value);
  const out = [];
  for (let i = 0; i < size; i++) {
    out.push(Number(v & 0xffn));
    v >>= 8n;
  }
  return out;
}

const hex = (b) => b.toString(16).toUpperCase().padStart(2, '0');

// The value a printed real form stands for exactly, as an integer, when
// it shows all its digits: an integer with at most 15 significant digits.
function exactInteger(printed) {
  const m = /^\s*(-?)(\d)\.(\d{14})E([+-])(\d{4})$/.exec(printed);
  if (!m) return null;
  const exponent = Number(m[5]) * (m[4] === '-' ? -1 : 1);
  const digits = `${m[2]}${m[3]}`;
  if (exponent < 0 || exponent > 14) return /^0+$/.test(digits) ? 0n : null;
  const whole = digits.slice(0, exponent + 1);
  if (!/^0*$/.test(digits.slice(exponent + 1))) return null;
  return BigInt(`${m[1]}${whole}`);
}

function types(run, w) {
  const out = run.output.replace(/\r/g, '');
  const ints = /^a=(-?\d+) b=(-?\d+) c=(-?\d+)$/m.exec(out);
  const reals = /^x=( ?-?[\d.]+E[+-]\d{4}) y=( ?-?[\d.]+E[+-]\d{4}) z=( ?-?[\d.]+E[+-]\d{4})$/m.exec(out);
  if (!ints) return null;
  const rows = [
    { name: 'a', type: 'byte', size: 1, value: ints[1], bytes: integerBytes(BigInt(ints[1]), 1) },
    { name: 'b', type: 'integer', size: 4, value: ints[2], bytes: integerBytes(BigInt(ints[2]), 4) },
    { name: 'c', type: 'int64', size: 8, value: ints[3], bytes: integerBytes(BigInt(ints[3]), 8) },
  ];
  if (reals) {
    const [x, y, z] = [reals[1].trim(), reals[2].trim(), reals[3].trim()];
    rows.push({ name: 'x', type: 'real', size: 8, value: x, fields: realFields(x, 11, 52, false, w) });
    rows.push({ name: 'y', type: 'extended', size: 10, value: y, fields: realFields(y, 15, 63, true, w) });
    const comp = exactInteger(z);
    rows.push({ name: 'z', type: 'comp', size: 8, value: z, bytes: comp === null ? null : integerBytes(comp, 8) });
  }
  // Each type: its name and printed value on a line, its cells below.
  const cell = 24;
  const left = 4;
  let body = '';
  const descRows = [];
  let top = 4;
  rows.forEach((row) => {
    body += text(left, top + 12, `${row.name}: ${row.type} = ${row.value}`, 'label type-name', 'start');
    top += 16;
    if (row.fields) {
      body += row.fields.svg(left, top, cell);
      descRows.push(`${row.type} ${row.name} = ${row.value} in ${w.bytes(row.size)}: ${row.fields.words}`);
    } else {
      for (let k = 0; k < row.size; k++) {
        const x = left + k * cell;
        const known = row.bytes !== null && row.bytes !== undefined;
        body += `<rect x="${x}" y="${top + 4}" width="${cell}" height="${cell}" class="cell${known ? '' : ' cell-unknown'}"/>`;
        if (known) body += text(x + cell / 2, top + 20, hex(row.bytes[k]), 'label byte');
      }
      const bytes = row.bytes ? ` (${row.bytes.map(hex).join(' ')})` : `; ${w.unknownBits}`;
      descRows.push(`${row.type} ${row.name} = ${row.value} in ${w.bytes(row.size)}${bytes}`);
    }
    top += cell + 10 + (row.fields ? 22 : 0);
  });
  // Wide enough for the longest line: extended's name and a printed value.
  return { kind: 'typeshow', width: 290, height: top, title: w.typesTitle, desc: `${w.types} ${descRows.join('; ')}.`, body };
}

// The fields of a binary floating-point format as cells: sign, exponent,
// (extended's explicit integer bit,) significand. A field's bits are drawn
// only where the printed value determines them: all of them for zero, the
// sign for any value, extended's integer bit for a nonzero printed value
// (a normal number: the printed form shows no denormal); elsewhere the
// field is drawn empty, with its width.
function realFields(printed, exponentBits, fractionBits, explicitInteger, w) {
  const negative = printed.startsWith('-');
  const zero = /^-?0\.0+E[+-]\d{4}$/.test(printed);
  const f = w.fields;
  const fields = [{ name: f.sign, bits: 1, value: negative ? '1' : '0' }];
  fields.push({ name: f.exponent(exponentBits), bits: exponentBits, value: zero ? '0…0' : null });
  if (explicitInteger) fields.push({ name: f.integer, bits: 1, value: zero ? '0' : '1' });
  fields.push({
    name: explicitInteger ? f.fraction(fractionBits) : f.significand(fractionBits),
    bits: fractionBits,
    value: zero ? '0…0' : null,
  });
  // Widths in cells: the 10 (extended) or 8 (real) bytes' width in all.
  const widths = fields.map((field) => (field.bits === 1 ? 1 : field.bits > 20 ? (explicitInteger ? 4.5 : 3.5) : 3.5));
  return {
    words: fields.map((field) => `${field.name}${field.value === null ? '' : ` ${field.value}`}`).join(', '),
    svg(left, top, cell) {
      let out = '';
      let x = left;
      fields.forEach((field, k) => {
        const width = widths[k] * cell;
        out += `<rect x="${fixed(x)}" y="${top + 4}" width="${fixed(width)}" height="${cell}" class="cell${field.value === null ? ' cell-unknown' : ''}"/>`;
        if (field.value !== null) out += text(x + width / 2, top + 20, field.value, 'label byte');
        // A one-bit field's name goes a line lower, clear of its neighbours'.
        out += text(x + width / 2, top + cell + (field.bits === 1 ? 24 : 14), field.name, 'label field-name');
        x += width;
      });
      return out;
    },
  };
}

// --- the picture of a run -------------------------------------------------

const DRAW = { ringtest: ring, piecewise, abstable: table, typeshow: types };

export function picture(run, lang = 'en') {
  const draw = DRAW[run.program];
  const w = W[lang] || W.en;
  if (!draw) return null;
  const drawn = draw(run, w);
  if (!drawn) return null;
  return {
    title: drawn.title,
    desc: drawn.desc,
    svg: svg(drawn.kind, drawn.width, drawn.height, drawn.title, drawn.desc, drawn.body),
  };
}
