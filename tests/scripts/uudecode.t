# uudecode -p 2 writes the second of three files that sharutils' uuencode
# encoded into one message, byte for byte, and no other.  A "begin" line
# naming "../x" writes "x" in the directory and nowhere else; one naming a
# file that is there already leaves it alone and stops the command.  Damaged
# files are written as far as they decode, and the errors are counted: a
# length character announcing too few bytes, a file cut before its "end".
< gen.py
| import subprocess
| files = {"one.bin": bytes(range(256)) * 3, "second.bin": bytes((i * 7 + 3) % 256 for i in range(5000)),
|          "three.txt": b"plain text\n" * 40}
| for name, data in files.items():
|     open(name, "wb").write(data)
| def enc(path, name):
|     return subprocess.run(["uuencode", path, name], capture_output=True, check=True).stdout
| msg = b"From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: files\n\nHere they are.\n\n"
| for name in files:
|     msg += enc(name, name) + b"\nsome text between\n\n"
| msg += b"\nFrom bob@example.com Tue Jan  2 09:00:00 2024\nSubject: hostile\n\n"
| msg += enc("three.txt", "../x") + enc("one.bin", "exist") + enc("one.bin", ".hidden")
| msg += b"\nFrom cy@example.com Wed Jan  3 09:00:00 2024\nSubject: damaged\n\n"
| msg += b'begin 644 short.bin\n"0V%T\n`\nend\n' + b"begin 644 cut.bin\n#0V%T\n"
| open("uu", "wb").write(msg)
< check.py
| import os, sys
| want = open("second.bin", "rb").read()
| got = open("out/second.bin", "rb").read()
| print(sorted(os.listdir("out")), got == want)
< out/exist
| kept as it was
< out/.keep
& -n
$ set unix
$ env python3 gen.py
$ folder uu
$ set detach_dir=out
$ uudecode -p 2 1
$ env python3 check.py
> ['.keep', 'exist', 'second.bin'] True
$ uudecode -f names 2
> Can't open out/exist: File exists.
$ echo $names
> out/x
$ env cat out/exist out/x
> kept as it was
>*40 plain text
$ env sh -c 'test -e x || echo no x'
> no x
$ uudecode 3
> uudecode: 1 errors while decoding out/short.bin; every byte that could be decoded was kept
> uudecode: 1 errors while decoding out/cut.bin; every byte that could be decoded was kept
$ env sh -c 'cat out/short.bin out/cut.bin; echo'
> CaCat
