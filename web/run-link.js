// A link to a run: the page's address with the program and the lines it
// read before its closing pause, as text (?program=NAME&answers=TEXT, the
// lines joined by LF). Opened, the page types them again after their
// prompts, one line per read as they were read, and stops at the closing
// pause. The form names nothing of a build, so a link made before a newer
// build opens the same dialogue in it.

// The longest answers a link carries, in characters: past that, an address
// is no longer a thing to hand on.
export const LINK_LIMIT = 2000;

// The link to a run of `name` that read `answers`, from the page at `base`;
// null when the answers are too long for an address.
export function linkTo(name, answers, base) {
  if (answers.length > LINK_LIMIT) return null;
  const url = new URL(base);
  url.hash = '';
  url.search = '';
  url.searchParams.set('program', name);
  if (answers !== '') url.searchParams.set('answers', answers);
  return url.href;
}

// The lines an address asks to type: [{ text, lineEnd }], each a line
// handed with LF, and a last one without (as Ctrl-D hands it) when the text
// does not end a line; [] when it asks for none.
export function answersInQuery(search) {
  const text = new URLSearchParams(search).get('answers');
  if (!text) return [];
  const lines = text.split('\n');
  const last = lines.pop();
  const items = lines.map((line) => ({ text: line, lineEnd: true }));
  if (last !== '') items.push({ text: last, lineEnd: false });
  return items;
}
