;;; End-to-end check of the Emacs recipe (scenario-texts.el) in batch mode:
;;; opens a train run with a misspelt keyword, waits for its diagnostic,
;;; applies the quick fix the server offers, saves, and compares the file's
;;; bytes with what they must be.
;;;   SB_FILE      the train run (Windows-1252, CR LF), its line description beside it
;;;   SB_ATTESO    the file as it must be after the fix, to compare byte for byte
(require 'cl-lib)
(require 'flymake)
;; Each check is a test line in TAP, ended by the plan: a TAP harness
;; (prove, in scripts/emacs-test.sh) counts them.
(defvar numero 0)
(defvar falliti 0)
(defun verifica (ok cosa)
  (setq numero (1+ numero))
  (unless ok (setq falliti (1+ falliti)))
  (princ (format "%s %d - %s\n" (if ok "ok" "not ok") numero cosa)))

(defun attendi (pred secondi)
  "Waits up to SECONDI for PRED, letting the server's messages in."
  (let ((fine (+ (float-time) secondi)))
    (while (and (not (funcall pred)) (< (float-time) fine))
      (accept-process-output nil 0.05))
    (funcall pred)))

(defun diagnostica-w1 ()
  (cl-find-if (lambda (d) (string-match-p "unknown row" (flymake-diagnostic-text d)))
              (flymake-diagnostics)))

(setq eglot-sync-connect t)
(find-file (getenv "SB_FILE"))
(verifica (eq major-mode 'scenario-mode) "the recipe's mode")
(verifica (eq buffer-file-coding-system 'windows-1252-dos) "read as Windows-1252 with CR LF")
;; eglot-ensure connects once a command ends.
(run-hooks 'post-command-hook)
(verifica (attendi (lambda () (bound-and-true-p eglot--managed-mode)) 15) "eglot manages the buffer")
(let ((d (and (attendi #'diagnostica-w1 15) (diagnostica-w1))))
  (verifica d "the planted diagnostic is shown")
  (when d
    (eglot-code-actions (flymake-diagnostic-beg d) (flymake-diagnostic-end d) "quickfix" t)
    (save-buffer)
    (let ((atteso (with-temp-buffer
                    (set-buffer-multibyte nil)
                    (insert-file-contents-literally (getenv "SB_ATTESO"))
                    (buffer-string)))
          (scritto (with-temp-buffer
                     (set-buffer-multibyte nil)
                     (insert-file-contents-literally (getenv "SB_FILE"))
                     (buffer-string))))
      (verifica (string= atteso scritto) "the saved bytes are the fixed text, byte for byte"))
    (verifica (attendi (lambda () (not (diagnostica-w1))) 15) "the diagnostic is gone")))
;; eglot sends shutdown and exit with null params: both must be taken.
(verifica (condition-case nil (progn (eglot-shutdown (eglot-current-server)) t) (error nil))
          "shutdown answered")
(princ (format "1..%d\n" numero))
(kill-emacs (if (= falliti 0) 0 1))
