// The page away from a web server. Opened from the disk, index.html cannot
// load the program (a browser fetches no nuv.wasm from file://), so it says
// what to open instead; nuv.html, the page in one file, carries the program in
// itself and plays there. From a web server the page's files are kept by a
// service worker, so that a page loaded once plays with no network.
parts.offline = (() => {
  const fromDisk = location.protocol === 'file:';
  const inOneFile = document.documentElement.hasAttribute('data-one-file');
  const cannotLoad = fromDisk && !inOneFile;
  if (cannotLoad) {
    parts.notices.say('Opened from the disk, this page cannot load the game: open nuv.html, the game in one ' +
                      'file, or put this folder on a web server (python3 -m http.server in it, then ' +
                      'http://localhost:8000/).');
  }
  if (!fromDisk && !inOneFile && window.isSecureContext && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('nuv_sw.js').catch((error) => console.log(`NUV plays online only: ${error.message}`));
  }
  return {cannotLoad: () => cannotLoad};
})();
