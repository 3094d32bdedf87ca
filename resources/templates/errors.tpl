# The audit findings grid: one sheet per project and year. Row 1 is the header, row 2 the footer
# that carries the system title (1,2) and "编号：" (5,2); findings are inserted above the footer.
template errors.cll path=cell/errors.cll dictionary=0
sheet 审核结果
size 7 2
widths 6 30 30 30 30 10 10
text 1 1 "序号" style=head align=center
text 2 1 "审核信息" span=4,1 style=head align=center
text 6 1 "类型" style=head align=center
text 7 1 "编码" style=head align=center
text 1 2 "" span=4,1 style=note align=left
text 5 2 "编号：" span=3,1 style=note align=left
