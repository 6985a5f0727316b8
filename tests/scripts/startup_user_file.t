# ORVEXRC names the user's start-up file in place of orvex.rc in the home.
= ORVEXRC={home}/elsewhere.rc
< orvex.rc
| calc 3
< elsewhere.rc
| calc 5
& -e 'calc 4'
> 5
> 4
? 0
