// What a run said, as the pictures read it: the lines the program read,
// the kind of its failure report, a typed number's place on a picture.

// The lines the program read, without their line ends.
function lines(run) {
  return run.input.split('\n').map((line) => line.replace(/\r$/, ''));
}

// The line each of a program's first `count` number reads took its word
// from. A read skips lines that hold only blanks (bytes up to 0x20), as the
// programs' reads do (an empty Enter at a prompt answers nothing), and after
// a 0x1A, the end of input, every later read takes nothing ('').
export function answerLines(run, count) {
  const read = lines(run);
  const taken = [];
  let i = 0;
  let ended = false;
  while (taken.length < count) {
    if (ended || i >= read.length) {
      taken.push('');
      continue;
    }
    const line = read[i++];
    const end = line.indexOf('\x1A');
    const before = end < 0 ? line : line.slice(0, end);
    if (end >= 0) ended = true;
    if (/[^\x00-\x20]/.test(before)) taken.push(line);
    else if (ended) taken.push('');
  }
  return taken;
}

// The word each of those reads took: the line's first run of non-blank
// characters before any 0x1A (the rest of the line the program skips).
export function answerWords(run, count) {
  return answerLines(run, count).map((line) => line.split('\x1A')[0].replace(/^[\x00-\x20]+/, '').split(/[\x00-\x20]/)[0]);
}

// The kind of the failure report on standard error ("EZeroDivide"), or null.
export function faultKind(run) {
  const match = /^Exception (\w+) in module /m.exec(run.report || '');
  return match ? match[1] : null;
}

// A number as the programs read it, for placing it on a picture: JS
// reads the same decimal forms (an optional sign, digits, a point, an
// exponent) to the nearest double, which is near enough to draw.
export function position(text) {
  const trimmed = text.trim();
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return NaN;
  return Number(trimmed);
}
