# Statements of a base project over its whole period (data type E). The last sheet is copied once
# per year of the project when the workbook is opened.
template BME.cll type=E print=1
set M M
set T E
set KIND "财务审计报表"
set BIND ""
include parts/cover.inc
set AUD ""
set NOTEROW 26
include parts/basic.inc
include parts/funding.inc
include parts/summary3.inc
include parts/subprojects.inc
set E ""
set V "#"
include parts/expense6.inc
include parts/payments.inc

include parts/year5.inc
