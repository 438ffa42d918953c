// The page's own words that the script writes, in English and Russian. The
// words that stand in index.html are there in both languages (elements
// with lang="en" and lang="ru", one of each pair shown); the dialogues are
// the programs' own bytes and never change. The language is chosen once,
// before the page is drawn, by the script in index.html's head: the one a
// person picked on the page (remembered in localStorage), else the first of
// the browser's languages that is English or Russian, else English.

export const LANGUAGES = ['en', 'ru'];
export const STORAGE_KEY = 'console-exercises-language';

const WORDS = {
  en: {
    title: 'Console number exercises',
    log: 'Dialogue',
    programTitle: (name) => `${name} — console number exercises`,
    loading: 'Loading…',
    running: 'Running',
    answer: 'Waiting for an answer: type it and press Enter',
    pause: 'The program waits for Enter, which ends it',
    pauseHint: 'Enter ends the program',
    field: 'Answer',
    exited: (status) => `Exit status ${status}`,
    exitedLine: (status) => `[exit status ${status}]`,
    stopped: 'Stopped by Ctrl-C',
    stoppedLine: '[stopped by Ctrl-C]',
    failed: (cause) => `Stopped: ${cause}`,
    failedLine: (cause) => `[stopped: ${cause}]`,
    trap: (message) => `trap: ${message}`,
    report: 'Report on standard error:',
    noWebAssembly: 'This browser cannot run the programs: it has no WebAssembly.',
    notLoaded: (name, cause) => `${name} could not be loaded (${cause}); reload the page to try again.`,
    engineJspi: 'Waiting for input: JavaScript Promise Integration.',
    engineAsyncify: 'Waiting for input: the Asyncify build (this browser has no JavaScript Promise Integration).',
  },
  ru: {
    title: 'Консольные упражнения с числами',
    log: 'Диалог',
    programTitle: (name) => `${name} — консольные упражнения с числами`,
    loading: 'Загрузка…',
    running: 'Работает',
    answer: 'Программа ждёт ответа: введите его и нажмите Enter',
    pause: 'Программа ждёт нажатия Enter, которое её завершит',
    pauseHint: 'Enter завершит программу',
    field: 'Ответ',
    exited: (status) => `Код завершения ${status}`,
    exitedLine: (status) => `[код завершения ${status}]`,
    stopped: 'Остановлена по Ctrl-C',
    stoppedLine: '[остановлена по Ctrl-C]',
    failed: (cause) => `Остановлена: ${cause}`,
    failedLine: (cause) => `[остановлена: ${cause}]`,
    trap: (message) => `ловушка: ${message}`,
    report: 'Сообщение в стандартном потоке ошибок:',
    noWebAssembly: 'Этот браузер не может запустить программы: в нём нет WebAssembly.',
    notLoaded: (name, cause) => `Не удалось загрузить ${name} (${cause}); обновите страницу, чтобы попробовать снова.`,
    engineJspi: 'Ожидание ввода: JavaScript Promise Integration.',
    engineAsyncify: 'Ожидание ввода: сборка Asyncify (в этом браузере нет JavaScript Promise Integration).',
  },
};

// The language the page shows now.
export function language() {
  const chosen = document.documentElement.dataset.ui;
  return LANGUAGES.includes(chosen) ? chosen : 'en';
}

// The words of the language the page shows now.
export function words() {
  return WORDS[language()];
}

// Shows the page in a language and remembers the choice.
export function choose(lang) {
  if (!LANGUAGES.includes(lang)) return;
  document.documentElement.dataset.ui = lang;
  document.documentElement.lang = lang;
  try {
    localStorage.setItem(STORAGE_KEY, lang);
  } catch {
    // No storage (a sandbox, a locked-down profile): the choice lasts the visit.
  }
}

// For the tests: every language has every word.
export const ALL_WORDS = WORDS;
