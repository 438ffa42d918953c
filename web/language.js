// The page's language: English or Russian. It is chosen before the page is
// drawn (boot.js): the one a person picked on the page (remembered in
// localStorage), else the first of the browser's languages that is English
// or Russian, else English. The dialogues are the programs' own bytes and
// never change with it.

export const LANGUAGES = ['en', 'ru'];
export const STORAGE_KEY = 'console-exercises-language';

// The page's title in each language; the other words are in words.js.
export const TITLES = { en: 'Console number exercises', ru: 'Консольные упражнения с числами' };

// The language the page shows now.
export function language() {
  const chosen = document.documentElement.dataset.ui;
  return LANGUAGES.includes(chosen) ? chosen : 'en';
}

// Shows the page in a language.
export function show(lang) {
  document.documentElement.dataset.ui = lang;
  document.documentElement.lang = lang;
}

// The language to start in: remembered, else the browser's, else English.
export function startingLanguage() {
  let remembered = null;
  try {
    remembered = localStorage.getItem(STORAGE_KEY);
  } catch {
    // No storage (a sandbox, a locked-down profile).
  }
  if (LANGUAGES.includes(remembered)) return remembered;
  const list = navigator.languages?.length ? navigator.languages : [navigator.language || ''];
  for (const tag of list) {
    const primary = String(tag).slice(0, 2).toLowerCase();
    if (LANGUAGES.includes(primary)) return primary;
  }
  return 'en';
}

// Shows the page in a language and remembers the choice.
export function choose(lang) {
  if (!LANGUAGES.includes(lang)) return;
  show(lang);
  try {
    localStorage.setItem(STORAGE_KEY, lang);
  } catch {
    // No storage: the choice lasts the visit.
  }
}
