# Statements of a summary project (data type D): its own cover and basic information, the
# summaries of its subtree, and the last sheet copied once per year.
template BMD.cll type=D print=1
set M M
set T D
set KIND "财务审计报表"
set BIND ""
include parts/cover.inc
set AUD ""
set NOTEROW 26
include parts/basic.inc
include parts/funding.inc
include parts/summary3.inc
include parts/subprojects.inc
set E "#"
set V ""
include parts/expense6.inc

include parts/year5.inc
