// Keeps the game once it has been visited: the service worker beside the
// page caches it, so that it installs on a home screen and plays offline.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
