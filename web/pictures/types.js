// typeshow's picture: how the six types hold the values, byte by byte in
// memory order. The integers' bytes follow from the printed values, which
// show them whole. The bytes of x (real), y (extended) and z (comp) come
// from run.stored(type, line), the layer's own stores built for the page
// (web/stores.js), given the answer line the program read; their fields
// (sign, exponent, extended's integer bit, fraction) are read off those
// bytes. Without run.stored, or when it gives no bytes, the three are drawn
// as unknown.
import { answerLines } from './run.js';
import { fixed, text } from './svg.js';

const WORDS = {
  en: {
    title: 'typeshow: how the six types hold the values',
    types: 'How each type holds its value, byte by byte in memory order:',
    bytes: (n) => (n === 1 ? '1 byte' : `${n} bytes`),
    integer: (type, name, value, size, bytes) => `${type} ${name} = ${value} in ${size} (${bytes})`,
    real: (type, name, value, size, bytes) => `${type} ${name} = ${value} in ${size} (${bytes})`,
    unknown: (type, name, value, size) =>
      `${type} ${name} = ${value} in ${size}: its bytes are unknown, the page could not ask the layer's code for them`,
    sign: 'sign',
    exponent: 'exponent',
    integerBit: 'integer bit',
    fraction: 'fraction',
    denormal: 'a denormal: exponent field 0',
    denormalReal: 'no hidden 1',
    infinity: 'infinity',
    nan: 'not a number',
    twos: "two's complement",
  },
  ru: {
    title: 'typeshow: как шесть типов хранят значения',
    types: 'Как каждый тип хранит значение, байт за байтом в порядке памяти:',
    bytes: (n) => (n === 1 ? '1 байт' : n < 5 ? `${n} байта` : `${n} байт`),
    integer: (type, name, value, size, bytes) => `${name} типа ${type} = ${value}, ${size} (${bytes})`,
    real: (type, name, value, size, bytes) => `${name} типа ${type} = ${value}, ${size} (${bytes})`,
    unknown: (type, name, value, size) =>
      `${name} типа ${type} = ${value}, ${size}: байты неизвестны, странице не удалось получить их от кода программы`,
    sign: 'знак',
    exponent: 'порядок',
    integerBit: 'целый бит',
    fraction: 'дробная часть',
    denormal: 'денормализованное число: поле порядка 0',
    denormalReal: 'без скрытой единицы',
    infinity: 'бесконечность',
    nan: 'не число',
    twos: 'дополнительный код',
  },
};

// The two binary formats: widths of their fields and the exponent's bias.
const FORMATS = {
  real: { size: 8, exponentBits: 11, fractionBits: 52, bias: 1023, explicitInteger: false },
  extended: { size: 10, exponentBits: 15, fractionBits: 63, bias: 16383, explicitInteger: true },
};

const hex = (b) => b.toString(16).toUpperCase().padStart(2, '0');
const hexList = (bytes) => [...bytes].map(hex).join(' ');

// Two's complement bytes of an integer in memory order (least significant first).
function integerBytes(value, size) {
  let v = BigInt.asUintN(size * 8, value);
  const out = [];
  for (let i = 0; i < size; i++) {
    out.push(Number(v & 0xffn));
    v >>= 8n;
  }
  return out;
}

// The unsigned integer that little-endian bytes hold.
function littleEndian(bytes) {
  let v = 0n;
  for (let i = bytes.length - 1; i >= 0; i--) v = (v << 8n) | BigInt(bytes[i]);
  return v;
}

const SUPERSCRIPT = { '-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };
const power = (n) => `2${[...String(n)].map((c) => SUPERSCRIPT[c]).join('')}`;

// A run of bits short enough for a line: more than 24 keep their first 12
// and last 8 around an ellipsis (the fraction's hex digits give them all).
const shortBits = (bits) => (bits.length > 24 ? `${bits.slice(0, 12)}…${bits.slice(-8)}` : bits);

// The fields of a real or an extended value's bytes, and what they mean:
// { sign, exponent, integer (extended only), fraction (hex digits), power,
//   value ("+1.1₂ × 2⁰"), kind: 'normal' | 'zero' | 'denormal' | 'infinity' | 'nan' }.
export function fields(type, bytes) {
  const f = FORMATS[type];
  let sign;
  let exponent;
  let integer;
  let fraction;
  if (f.explicitInteger) {
    const significand = littleEndian(bytes.slice(0, 8));
    const top = bytes[8] | (bytes[9] << 8);
    sign = top >> 15;
    exponent = top & 0x7fff;
    integer = Number(significand >> 63n);
    fraction = significand & ((1n << 63n) - 1n);
  } else {
    const all = littleEndian(bytes);
    sign = Number(all >> 63n);
    exponent = Number((all >> 52n) & 0x7ffn);
    fraction = all & ((1n << 52n) - 1n);
    integer = exponent === 0 ? 0 : 1; // the hidden bit
  }
  const allOnes = (1 << f.exponentBits) - 1;
  const signText = sign ? '-' : '+';
  const exponentHex = exponent.toString(16).toUpperCase().padStart(Math.ceil(f.exponentBits / 4), '0');
  const fractionHex = fraction.toString(16).toUpperCase().padStart(Math.ceil(f.fractionBits / 4), '0');
  const out = { sign, exponent: exponentHex, fraction: fractionHex };
  if (f.explicitInteger) out.integer = integer;
  if (exponent === allOnes) {
    const infinite = fraction === 0n && (!f.explicitInteger || integer === 1);
    return { ...out, power: null, kind: infinite ? 'infinity' : 'nan', value: infinite ? `${signText}∞` : 'NaN' };
  }
  // An exponent field of 0 means the smallest exponent, 1 - bias, with no
  // hidden 1 (real) or the integer bit as it stands (extended).
  const p = exponent === 0 ? 1 - f.bias : exponent - f.bias;
  const bits = fraction.toString(2).padStart(f.fractionBits, '0').replace(/0+$/, '');
  const kind = integer === 0 && fraction === 0n ? 'zero' : exponent === 0 ? 'denormal' : 'normal';
  if (kind === 'zero') return { ...out, power: p, kind, value: `${signText}0` };
  const mantissa = bits ? `${integer}.${shortBits(bits)}` : String(integer);
  return { ...out, power: p, kind, value: `${signText}${mantissa}₂ × ${power(p)}` };
}

// What run.stored gives for a type, or null when there is nothing to show.
function storedBytes(run, type, line) {
  if (typeof run.stored !== 'function') return null;
  try {
    const got = run.stored(type, line);
    return got && got.bytes instanceof Uint8Array ? got.bytes : null;
  } catch {
    return null;
  }
}

const CELL = 24;
const LEFT = 4;
const WIDTH = 290;

function byteCells(top, size, bytes) {
  let out = '';
  for (let k = 0; k < size; k++) {
    const x = LEFT + k * CELL;
    out += `<rect x="${x}" y="${top}" width="${CELL}" height="${CELL}" class="cell${bytes ? '' : ' cell-unknown'}"/>`;
    if (bytes) out += text(x + CELL / 2, top + 16, hex(bytes[k]), 'label byte');
  }
  return out;
}

// The fields as a strip of cells, from the sign to the fraction's last bit,
// each named above and holding its bits in hex: sign 24, exponent 96,
// (integer bit 24,) the fraction the rest of the line.
function fieldCells(top, type, f, w) {
  const cells = [{ name: w.sign, value: String(f.sign), width: 24 }];
  const exponent = `${f.exponent} → ${f.power === null ? (f.kind === 'nan' ? 'NaN' : '∞') : power(f.power)}`;
  cells.push({ name: w.exponent, value: exponent, width: 96 });
  if (FORMATS[type].explicitInteger) cells.push({ name: w.integerBit, value: String(f.integer), width: 24 });
  const used = cells.reduce((n, c) => n + c.width, 0);
  cells.push({ name: w.fraction, value: f.fraction, width: WIDTH - 2 * LEFT - used });
  let out = '';
  let x = LEFT;
  for (const c of cells) {
    out += text(x + c.width / 2, top + 7, c.name, 'label field-name');
    out += `<rect x="${fixed(x)}" y="${top + 10}" width="${fixed(c.width)}" height="${CELL}" class="cell"/>`;
    out += text(x + c.width / 2, top + 26, c.value, 'label byte');
    x += c.width;
  }
  return out;
}

// The words on a real or an extended value's fields.
function fieldWords(type, name, f, w) {
  const parts = [`${w.sign} ${f.sign} (${f.sign ? '-' : '+'})`];
  parts.push(`${w.exponent} ${f.exponent}${f.power === null ? '' : ` (${power(f.power)})`}`);
  if (FORMATS[type].explicitInteger) parts.push(`${w.integerBit} ${f.integer}`);
  parts.push(`${w.fraction} ${f.fraction}`);
  const note = {
    denormal: FORMATS[type].explicitInteger ? `${w.denormal}, ${w.integerBit} 0` : `${w.denormal}, ${w.denormalReal}`,
    infinity: w.infinity,
    nan: w.nan,
  }[f.kind];
  return `${parts.join(', ')}; ${name} = ${f.value}${note ? ` (${note})` : ''}`;
}

export function types(run, lang) {
  const w = WORDS[lang];
  const out = run.output.replace(/\r/g, '');
  const ints = /^a=(-?\d+) b=(-?\d+) c=(-?\d+)$/m.exec(out);
  const reals = /^x=( *[-+]?[\d.]+E[+-]\d{4}| *[+-]Inf| *Nan) y=( *[-+]?[\d.]+E[+-]\d{4}| *[+-]Inf| *Nan) z=( ?-?[\d.]+E[+-]\d{4})$/m.exec(out);
  if (!ints) return null;
  const rows = [
    { name: 'a', type: 'byte', size: 1, value: ints[1], bytes: integerBytes(BigInt(ints[1]), 1) },
    { name: 'b', type: 'integer', size: 4, value: ints[2], bytes: integerBytes(BigInt(ints[2]), 4) },
    { name: 'c', type: 'int64', size: 8, value: ints[3], bytes: integerBytes(BigInt(ints[3]), 8) },
  ];
  if (reals) {
    const lines = answerLines(run, 6);
    [
      ['x', 'real', 8],
      ['y', 'extended', 10],
      ['z', 'comp', 8],
    ].forEach(([name, type, size], k) => {
      const bytes = storedBytes(run, type, lines[3 + k]);
      rows.push({ name, type, size, value: reals[k + 1].trim(), bytes, stored: true });
    });
  }
  let body = '';
  const descRows = [];
  let top = 4;
  for (const row of rows) {
    body += text(LEFT, top + 12, `${row.name}: ${row.type} = ${row.value}`, 'label type-name', 'start');
    top += 20;
    body += byteCells(top, row.size, row.bytes);
    top += CELL + 6;
    const size = w.bytes(row.size);
    if (!row.bytes) {
      descRows.push(w.unknown(row.type, row.name, row.value, size));
    } else if (!row.stored) {
      descRows.push(w.integer(row.type, row.name, row.value, size, hexList(row.bytes)));
    } else if (row.type === 'comp') {
      const z = BigInt.asIntN(64, littleEndian(row.bytes));
      const value = `${row.name} = ${z}`;
      body += text(LEFT, top + 10, value, 'label byte', 'start');
      top += 16;
      descRows.push(`${w.real(row.type, row.name, row.value, size, hexList(row.bytes))}: ${value} (${w.twos})`);
    } else {
      const f = fields(row.type, row.bytes);
      body += fieldCells(top, row.type, f, w);
      top += CELL + 14;
      body += text(LEFT, top + 10, `${row.name} = ${f.value}`, 'label byte', 'start');
      top += 16;
      descRows.push(`${w.real(row.type, row.name, row.value, size, hexList(row.bytes))}: ${fieldWords(row.type, row.name, f, w)}`);
    }
    top += 4;
  }
  return { kind: 'typeshow', width: WIDTH, height: top, title: w.title, desc: `${w.types} ${descRows.join('; ')}.`, body };
}
