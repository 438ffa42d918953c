// The page's two font stacks, as style.css names them (a test holds the
// two files to the same text), and the faces its first view draws in.
//
// A browser finds a face of a stack the first time it lays out text in
// it; Chromium asks its browser process for each, one face at a time, while
// the page waits. warmFonts() has those faces found while the page waits
// for its stylesheet, script and module anyway, rather than in the first
// layout, which comes after them: it measures a line in each face on a
// canvas, which looks a face up as laying out text in it does.
export const SANS = 'system-ui, "DejaVu Sans", sans-serif';
export const MONO = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';

// [weight, stack]: the text, the headings and buttons, the console, the
// picker's names and the headings in the console's face.
export const FIRST_VIEW_FACES = [
  [400, SANS],
  [700, SANS],
  [400, MONO],
  [600, MONO],
  [700, MONO],
];

export function warmFonts() {
  try {
    const context = document.createElement('canvas').getContext('2d');
    if (!context) return;
    for (const [weight, stack] of FIRST_VIEW_FACES) {
      context.font = `${weight} 16px ${stack}`;
      context.measureText('Aя0');
    }
  } catch {
    // No canvas: the first layout finds the faces, as it would anyway.
  }
}
