// The picture of a run that has ended, beside the console (below it on a
// narrow screen), in the page's language at every moment; none for a run
// with nothing to draw. The pictures' script (pictures.js, a classic script
// that defines consolePictures) and the layer's own stores (bin/stores.wasm,
// what typeshow's picture shows of its reals) are loaded once, after the
// first prompt, so that they never count in what the page loads before it.
import { language } from './language.js';
import { compile } from './runner.js';
import { loadStores } from './stores.js';
import { say } from './wording.js';

let pictures = null;
export function loadPictures() {
  pictures ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'pictures.js';
    script.async = true;
    script.onload = () => (window.consolePictures ? resolve(window.consolePictures) : reject(new Error('pictures.js defined nothing')));
    script.onerror = () => {
      pictures = null; // tried again after the next run
      reject(new Error('pictures.js could not be loaded'));
    };
    document.head.append(script);
  });
  return pictures;
}

// The stores' function (stores.js), or null where the module cannot be had:
// typeshow's picture then draws its reals' bytes as unknown.
let stores = null;
export function loadFacts() {
  stores ??= loadStores(compile).catch(() => {
    stores = null; // tried again after the next run
    return null;
  });
  return stores;
}

export class PictureView {
  // figure: the element that holds the picture; session: the element whose
  // data-picture tells the tests whether one is shown.
  constructor(figure, session) {
    this.figure = figure;
    this.session = session;
  }

  clear() {
    say(this.figure, 'html', null);
    this.figure.hidden = true;
    delete this.session.dataset.picture;
  }

  // Draws the picture of a run: { program, input, output, report } (see
  // web/pictures.js), with the stores. still() tells whether the run is
  // still the page's when the scripts have arrived.
  async draw(ended, still) {
    const [loaded, stored] = await Promise.all([loadPictures().catch(() => null), loadFacts()]);
    const draw = loaded?.picture ?? null; // no picture is no worse than before
    const run = { ...ended, stored: stored ?? undefined };
    if (!still()) return;
    const svg = () => {
      try {
        return draw?.(run, language())?.svg ?? '';
      } catch {
        return ''; // a picture that fails to draw is left out
      }
    };
    const drawn = svg() !== '';
    if (drawn) say(this.figure, 'html', svg);
    this.figure.hidden = !drawn;
    this.session.dataset.picture = drawn ? 'shown' : 'none';
  }
}
