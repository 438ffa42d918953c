// The page's own words that its script writes, in English and Russian.
// The words that stand in index.html are there in both languages (elements
// with lang="en" and lang="ru", one of each pair shown); the dialogues are
// the programs' own bytes and never change. Numbers in the words are
// written as the programs read them, with a point, in both languages.
import { TITLES, language } from './language.js';

// Names joined for a sentence: "a, b and c".
function list(names, and) {
  return names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} ${and} ${names[names.length - 1]}`;
}

const WORDS = {
  en: {
    title: TITLES.en,
    log: 'Dialogue',
    programTitle: (name) => `${name} — console number exercises`,
    loading: 'Loading…',
    running: 'Running',
    answer: 'Waiting for an answer: type it and press Enter',
    pause: 'The program waits for Enter, which ends it',
    pauseHint: 'Enter ends the program',
    field: 'Answer',
    fieldAt: (prompt) => `Answer to ${prompt}`,
    exited: (status) => `Exit status ${status}`,
    exitedLine: (status) => `[exit status ${status}]`,
    stopped: 'Stopped by Ctrl-C',
    stoppedLine: '[stopped by Ctrl-C]',
    failed: (cause) => `Stopped: ${cause}`,
    failedLine: (cause) => `[stopped: ${cause}]`,
    trap: (message) => `trap: ${message}`,
    report: 'Report on standard error:',
    linkCopied: 'Copied: the link opens this program and types these answers.',
    linkNotCopied: 'The browser did not let the page copy: copy the link from its menu.',
    linkTooLong: (n) => `No link: the answers are ${n} characters, too long for an address.`,
    noWebAssembly: 'This browser cannot run the programs: it has no WebAssembly.',
    notLoaded: (name, cause) => `${name} could not be loaded (${cause}). Press Run again to try again.`,
    missingFile: (name, file) =>
      `${name} cannot run: the site's folder has no file ${file}. Put the whole site back (unpack the zip again, or build it with ./run web) and reload the page.`,
    unknownProgram: (name, programs) => `There is no program “${name}” here. The programs are ${list(programs, 'and')}.`,
    engineJspi: 'This browser pauses a program for its input with JavaScript Promise Integration, and runs each program as it is built.',
    engineAsyncify:
      'This browser has no JavaScript Promise Integration, so the page runs each program’s Asyncify build, which saves and restores its own stack while it waits for input.',
    touchRow: 'Keys for the answer',
    touchEnd: 'end of input',
    touchEndText: 'end',
    touchSub: 'byte 0x1A',
    touchStop: 'stop the program',
    touchStopText: 'stop',
    touchMinus: 'minus',
    touchPoint: 'point',
    touchExponent: 'exponent e',
    touchLetters: 'abc: letter keyboard',
    touchLettersText: 'abc',
  },
  ru: {
    title: TITLES.ru,
    log: 'Диалог',
    programTitle: (name) => `${name} — консольные упражнения с числами`,
    loading: 'Загрузка…',
    running: 'Работает',
    answer: 'Программа ждёт ответа: введите его и нажмите Enter',
    pause: 'Программа ждёт нажатия Enter, которое её завершит',
    pauseHint: 'Enter завершит программу',
    field: 'Ответ',
    fieldAt: (prompt) => `Ответ на ${prompt}`,
    exited: (status) => `Код завершения ${status}`,
    exitedLine: (status) => `[код завершения ${status}]`,
    stopped: 'Остановлена по Ctrl-C',
    stoppedLine: '[остановлена по Ctrl-C]',
    failed: (cause) => `Остановлена: ${cause}`,
    failedLine: (cause) => `[остановлена: ${cause}]`,
    trap: (message) => `ловушка: ${message}`,
    report: 'Сообщение в стандартном потоке ошибок:',
    linkCopied: 'Скопировано: ссылка откроет эту программу и введёт эти ответы.',
    linkNotCopied: 'Браузер не дал странице скопировать: скопируйте ссылку из её меню.',
    linkTooLong: (n) => `Ссылки нет: в ответах ${n} знаков, для адреса это слишком много.`,
    noWebAssembly: 'Этот браузер не может запустить программы: в нём нет WebAssembly.',
    notLoaded: (name, cause) => `Не удалось загрузить ${name} (${cause}). Нажмите «Запустить снова», чтобы попробовать ещё раз.`,
    missingFile: (name, file) =>
      `${name} не может работать: в папке сайта нет файла ${file}. Верните сайт целиком (распакуйте архив заново или соберите его командой ./run web) и обновите страницу.`,
    unknownProgram: (name, programs) => `Программы «${name}» здесь нет. Есть программы ${list(programs, 'и')}.`,
    engineJspi: 'Этот браузер приостанавливает программу на время ввода средствами JavaScript Promise Integration и запускает каждую программу в том виде, в каком она собрана.',
    engineAsyncify:
      'В этом браузере нет JavaScript Promise Integration, поэтому страница запускает сборку Asyncify каждой программы: на время ввода она сама сохраняет и восстанавливает свой стек.',
    touchRow: 'Клавиши для ответа',
    touchEnd: 'конец ввода',
    touchEndText: 'конец',
    touchSub: 'байт 0x1A',
    touchStop: 'стоп: остановить программу',
    touchStopText: 'стоп',
    touchMinus: 'минус',
    touchPoint: 'точка',
    touchExponent: 'порядок e',
    touchLetters: 'абв: буквенная клавиатура',
    touchLettersText: 'абв',
  },
};

// The words of the language the page shows now.
export function words() {
  return WORDS[language()];
}

// For the tests: every language has every word.
export const ALL_WORDS = WORDS;
