;; Answers regular-expression cases with string-match, for regex_oracle.py.
;; Reads the file named by the first argument: one list (PATTERN TEXT) after
;; another.  Prints one answer a line: "error" when the pattern does not
;; compile, "nil" for no match, else registers 0 to 9 as "start,end" ("-" for
;; a group that did not take part, trailing ones left out).
(setq case-fold-search nil)

(defun regex-oracle-answer (pattern text)
  (let ((at (with-syntax-table (standard-syntax-table)
              (condition-case nil (string-match pattern text) (invalid-regexp 'error)))))
    (cond ((eq at 'error) "error")
          ((null at) "nil")
          (t (let ((items nil))
               (dotimes (i 10)
                 (push (if (match-beginning i)
                           (format "%d,%d" (match-beginning i) (match-end i))
                         "-")
                       items))
               (while (equal (car items) "-") (setq items (cdr items)))
               (mapconcat #'identity (nreverse items) " "))))))

(with-temp-buffer
  (insert-file-contents (car command-line-args-left))
  (goto-char (point-min))
  (let (case)
    (while (setq case (condition-case nil (read (current-buffer)) (end-of-file nil)))
      (princ (regex-oracle-answer (nth 0 case) (nth 1 case)))
      (terpri))))
