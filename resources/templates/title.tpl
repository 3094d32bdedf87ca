# The empty placeholder sheet shown while no project is open.
template title.cll path=cell/title.cll dictionary=0
sheet 封面
size 12 30
widths 10 10 10 10 10 10 10 10 10 10 10 10
text 1 8 "请在左侧选择项目（课题）" span=12,1 style=title align=center
