# Statements of a summary project (data type D): its own cover and basic information, the
# summaries of its subtree, and the last sheet copied once per year.
template BND.cll type=D print=1
set M N
set T D
set KIND "财务收支情况报表"
set BIND ""
include parts/cover.inc
printsheet parts/commitment.inc after=封面
set AUD "#"
set NOTEROW 19
include parts/basic.inc
include parts/funding.inc
include parts/summary3.inc
include parts/subprojects.inc
set E "#"
set V ""
include parts/expense6.inc
include parts/assets.inc
include parts/year5.inc
