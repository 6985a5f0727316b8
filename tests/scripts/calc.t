# calc prints the value of an expression as a line.
$ calc 2 + 3 * 4
> 14
$ calc 2 ** 3 ** 2 ; calc -2 ** 2 ; calc 5!
> 512
> 4
> 120
$ calc 7 / -2 ; calc -7 % 2 ; calc 3.9
> -3
> -1
> 3
$ calc 1 ? 2 : 3 ; calc 0 && 1 / 0 ; calc "12 | 3"
> 2
> 0
> 15
$ calc 1 << 32 ; calc -8 >> 40 ; calc
> 0
> -1
> 0
# Huge exponents answer at once; sums, products and the quotient of the
# smallest value by -1 wrap around at 32 bits.
$ calc 2 ** 2000000000 ; calc 3 ** 2000000000
> 0
> 632360961
$ calc 2147483647 + 1 ; calc -2147483648 / -1 ; calc -2147483648 % -1
> -2147483648
> -2147483648
> 0
# arith stores a value; a failure is reported and stores nothing.
= w=abc
$ arith n = 6 * 7
$ arith n += 1 / 0
> arith: division by zero
$ arith m += 1
> m is not set
$ arith w += 1
> the value of w is not a number
$ arith n
> usage: arith name op= expression
# An error comes before the value reached, and the line fails.
$ calc 1 2
> calc: "2" after the end of the expression
> 1
$ calc 1 / 0
> calc: division by zero
> 0
? 1
