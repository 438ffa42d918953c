// The page's words that its script writes, kept so that every one of them
// follows the chosen language at every moment: each is said as a function
// of the words of a language (words.js), and said again when the language
// changes.
import { words } from './words.js';

const said = new Map(); // element -> Map(what -> (words) => text)

function put(element, what, text) {
  if (what === 'text') element.textContent = text;
  else if (what === 'html') element.innerHTML = text;
  else element.setAttribute(what, text);
}

// Sets an element's text ('text'), markup ('html') or attribute (its name)
// to wording(words), now and after every change of language. A wording of
// null stops that and empties it.
export function say(element, what, wording) {
  if (!said.has(element)) said.set(element, new Map());
  const own = said.get(element);
  if (wording === null) {
    own.delete(what);
    if (what === 'text' || what === 'html') element.textContent = '';
    else element.removeAttribute(what);
    return;
  }
  own.set(what, wording);
  put(element, what, wording(words()));
}

// Says every word again, in the language the page shows now.
export function sayAgain() {
  const w = words();
  for (const [element, own] of said) {
    if (!element.isConnected && element !== document.documentElement) {
      said.delete(element);
      continue;
    }
    for (const [what, wording] of own) put(element, what, wording(w));
  }
}
