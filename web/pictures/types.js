// typeshow's picture: the byte cells of the six types, in memory order.
import { fixed, text } from './svg.js';

const WORDS = {
  en: {
    title: 'typeshow: how the six types hold the values',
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
    title: 'typeshow: как шесть типов хранят значения',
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

export function types(run, lang) {
  const w = WORDS[lang];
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
  return { kind: 'typeshow', width: 290, height: top, title: w.title, desc: `${w.types} ${descRows.join('; ')}.`, body };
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
