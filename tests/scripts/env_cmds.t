# setenv, printenv and unsetenv work on the process environment, which
# programs started later inherit and variables fall back to.
$ setenv OV_TEST_FOO bar
$ printenv OV_TEST_F
> OV_TEST_FOO=bar
$ echo $OV_TEST_FOO
> bar
$ setenv OV_TEST_FOX "two words"
$ printenv OV_TEST_FO
>~ OV_TEST_FO[OX]=(bar|two words)
>~ OV_TEST_FO[OX]=(bar|two words)
# A name alone changes nothing and says so; a name with "=" is refused.
$ setenv OV_TEST_FOO
> setenv: OV_TEST_FOO: a value is needed
$ calc $status
> -1
$ setenv A=B c
> setenv: A=B: Invalid argument.
$ calc $status
> -1
# unsetenv removes the name, not names it is a prefix of.
$ unsetenv OV_TEST_FO
$ printenv OV_TEST_FOO
> OV_TEST_FOO=bar
$ unsetenv OV_TEST_FOO
$ printenv OV_TEST_FO
> OV_TEST_FOX=two words
$ unsetenv OV_TEST_FOX
$ printenv OV_TEST_FO
# screencmd runs the rest as a command; nothing left is an error.
$ screencmd -p echo hello
> hello
$ screencmd -p
> screencmd: no command given
$ calc $status
> -1
# The key commands of the full screen are accepted and do nothing.
$ multikey a b
$ bindkey x
$ calc $status
> 0
