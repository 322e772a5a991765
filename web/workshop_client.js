// The page's side of the workshop's workers (web/workshop_worker.js): one is
// started for each height map and for each check of a map the page did not
// make, and ended with it, so that all the memory it took goes with it.
// After web/shell.js.
bumpmapPage.startWorkshop = function () {
  var worker = new Worker('workshop_worker.js'), waiting = {}, asked = 0;
  function answerAll(answer) {
    Object.keys(waiting).forEach(function (id) { waiting[id](answer); });
    waiting = {};
  }
  worker.onmessage = function (event) {
    var done = waiting[event.data.id];
    delete waiting[event.data.id];
    done(event.data);
  };
  worker.onerror = function (event) {
    event.preventDefault();
    answerAll({ refused: 'cannot make it (' + (event.message || 'the page\'s worker failed') + ')' });
  };
  return {
    // A promise of the worker's answer to `message`; `transfer`, the buffers
    // handed over to it (gone from the page).
    ask: function (message, transfer) {
      return new Promise(function (done) {
        message.id = ++asked;
        waiting[asked] = done;
        worker.postMessage(message, transfer || []);
      });
    },
    // Ends it, and answers what it was still asked with { ended: true }.
    end: function () {
      worker.terminate();
      answerAll({ ended: true });
    },
  };
};
