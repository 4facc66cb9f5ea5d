;;; Scenario texts in Emacs: Windows-1252 with CR LF, and scenario-tool lsp through eglot.
(require 'eglot)
(define-derived-mode scenario-mode prog-mode "Scenario"
  "Line descriptions (*_linea.txt) and train runs (*-.txt).")
(add-to-list 'auto-mode-alist '("_linea\\.txt\\'" . scenario-mode))
(add-to-list 'auto-mode-alist '("-\\.txt\\'" . scenario-mode))
(modify-coding-system-alist 'file "\\(_linea\\|-\\)\\.txt\\'" 'windows-1252-dos)
(add-to-list 'eglot-server-programs '(scenario-mode . ("scenario-tool" "lsp")))
(add-hook 'scenario-mode-hook #'eglot-ensure)
