# cd and pwd: a missing directory is reported and fails, the current
# directory stays; cdpath is searched for a relative name and the directory
# reached is printed; cd alone goes home.
< sub/a.txt
| first line
| second line
< sub/deep/b.txt
| b
< places/proj/c.txt
| c
$ pwd
> {home}
$ cd nosuch
> nosuch: No such file or directory.
$ calc $status
> -1
$ pwd
> {home}
$ cd sub/a.txt
> sub/a.txt: Not a directory.
$ cd sub
$ calc $status
> 0
$ pwd
> {home}/sub
$ set cdpath="/nonexistent ;~/places"
$ cd proj
> {home}/places/proj
$ cd
$ pwd
> {home}
$ cd ~/sub/deep
$ pwd
> {home}/sub/deep
$ cd
# ls lists a directory's names, the current one with an option word or
# without a path, and nothing for a file.
$ ls sub
> a.txt     deep
$ ls sub/a.txt
$ cd sub
$ ls -l
> a.txt     deep
$ cd
# chroot takes only an absolute path.
$ chroot
> The root directory is /.
$ chroot relative
> chroot: the root directory must be an absolute path
$ calc $status
> 1
$ chroot /tmp
$ chroot
> The root directory is /tmp.
# page shows files; a directory and a missing file end it with an error.
$ page sub/a.txt
> first line
> second line
$ page sub
> sub is a directory
$ calc $status
> -1
$ page missing.txt
> missing.txt: No such file or directory.
$ calc $status
> -1
