// The program's start: Emscripten's module settings, which say a failure of
// the program on the page, and the page's first layout.
globalThis.Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // From the disk the program's load fails as it must; the notice says why.
  onAbort: (what) => parts.offline.cannotLoad() || parts.notices.say(`NUV stopped: ${what}`),
};

// A fault of the program's own, should one happen, is said on the page too.
window.addEventListener('error', (event) => parts.offline.cannotLoad() || parts.notices.say(`NUV stopped: ${event.message}`));

parts.layout.fit();
