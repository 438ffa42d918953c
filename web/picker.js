// The picker: the list of the programs in index.html, in both languages
// (written in by scripts/build-site from programs.txt), and the page's
// address, which names the program shown (?program=NAME).

export class Picker {
  constructor(nav) {
    this.nav = nav;
  }

  // The programs the picker lists, in its order.
  get names() {
    return [...this.nav.querySelectorAll('a[data-program]')].map((a) => a.dataset.program);
  }

  has(name) {
    return this.names.includes(name);
  }

  // The picker's line on a program in a language ("tells whether a number
  // is prime"), or '' for a module it does not list.
  line(name, lang) {
    const link = this.nav.querySelector(`a[data-program="${CSS.escape(name)}"]`);
    const line = link?.parentElement.querySelector(`.l[lang="${lang}"]`);
    return line ? line.textContent.replace(/^\s*—\s*/, '').trim() : '';
  }

  // Marks the program shown (none for null).
  mark(name) {
    this.nav.querySelectorAll('a[data-program]').forEach((a) => {
      if (a.dataset.program === name) a.setAttribute('aria-current', 'page');
      else a.removeAttribute('aria-current');
    });
  }

  // Calls pick(name) when a person picks a program with a plain click (a
  // click with a modifier opens the link the browser's way). The address
  // gets a history entry only when it changes: picking the program shown
  // again adds none.
  onPick(pick) {
    this.nav.addEventListener('click', (event) => {
      const link = event.target.closest('a[data-program]');
      if (!link || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
      event.preventDefault();
      if (link.href !== window.location.href) history.pushState(null, '', link.href);
      pick(link.dataset.program);
    });
  }
}
