// What a run said, as the pictures read it: the lines the program read,
// the kind of its failure report, a typed number's place on a picture.

// The lines the program read, without their line ends.
export function answers(run) {
  return run.input.split('\n').map((line) => line.replace(/\r$/, ''));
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
