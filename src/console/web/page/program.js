// The program's start: Emscripten's module settings, which say a failure of
// the program on the page, and the page's first layout.

// A load that fails before the first drawing says what failed over the
// screen, with a way to try again.
function failed(what) {
  const line = document.getElementById('nuv-loading');
  line.textContent = `NUV could not load: ${what}. `;
  line.appendChild(document.createElement('button')).textContent = 'Try again';
  line.onclick = () => location.reload();
}
addEventListener('error', (event) => event.target.src && failed(event.target.src), true);
globalThis.Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // From the disk the program's load fails as it must; the notice says why.
  // A load that fails before the first drawing offers to try again.
  onAbort: (what) => parts.offline.cannotLoad() ||
      (document.getElementById('nuv-loading').hidden ? parts.notices.say(`NUV stopped: ${what}`) : failed(what)),
};

// A fault of the program's own, should one happen, is said on the page too.
window.addEventListener('error', (event) => parts.offline.cannotLoad() || parts.notices.say(`NUV stopped: ${event.message}`));

parts.layout.fit();
